package com.vtq.flickarena.testhost;

import java.util.Objects;

/** A minimal test runner: named groups of checks, a line per failure, and an exit status for CTest. */
public final class Checks {
    private static int failures;
    private static int checks;
    private static String group = "";

    private Checks() {}

    public static void group(String name) {
        group = name;
        System.out.println("[group] " + name);
    }

    public static void isTrue(boolean condition, String what) {
        ++checks;
        if (!condition) fail(what);
    }

    public static void equal(Object expected, Object actual, String what) {
        ++checks;
        if (!Objects.equals(expected, actual)) {
            fail(what + ": expected <" + expected + "> but was <" + actual + ">");
        }
    }

    private static void fail(String message) {
        ++failures;
        System.out.println("FAILED [" + group + "] " + message);
    }

    /** Runs one group; an exception thrown inside it counts as a failure of that group. */
    public static void run(String name, Runnable body) {
        group(name);
        try {
            body.run();
        } catch (Throwable t) {
            fail("threw " + t);
            t.printStackTrace(System.out);
        }
    }

    /** Prints the summary and exits non-zero when any check failed. */
    public static void finish() {
        System.out.println(checks + " checks, " + failures + " failed");
        System.exit(failures == 0 && checks > 0 ? 0 : 1);
    }
}
