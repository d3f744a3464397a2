package com.vtq.flickarena.testhost;

import java.util.ArrayList;
import java.util.List;

/** Everything the core did to the test host, in order: each host method and settings getter appends one
 *  entry such as "showDescription 3" or "getFirstPlayerName". */
public final class HostLog {
    private static final List<String> entries = new ArrayList<>();

    private HostLog() {}

    public static synchronized void record(String entry) {
        entries.add(entry);
    }

    /** The entries recorded since the last call, and forgets them. */
    public static synchronized List<String> take() {
        List<String> taken = new ArrayList<>(entries);
        entries.clear();
        return taken;
    }
}
