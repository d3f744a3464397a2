package com.vtq.flickarena.testhost;

import com.vtq.flickarena.engine.DesktopEngine;

/** Loads the game library and starts the engine; the CTest wrapper checks that the start hook wrote its
 *  one debug line tagged "main" to standard error. */
public final class StartHookTests {
    private StartHookTests() {}

    public static void main(String[] args) {
        Checks.run("the library starts", () -> {
            Checks.isTrue(DesktopEngine.init(640, 360), "the headless engine starts");
            Checks.isTrue(!DesktopEngine.init(640, 360), "a second init is refused");
            DesktopEngine.step(2);
            Checks.isTrue(!DesktopEngine.runningScene().isEmpty(), "a scene runs");
        });
        Checks.finish();
    }
}
