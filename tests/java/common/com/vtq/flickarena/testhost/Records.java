package com.vtq.flickarena.testhost;

import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/** Helpers shared by the JNI tests: parsing the engine's "key=value" record descriptions. */
public final class Records {
    public static final List<String> GETTER_ORDER = List.of(
            "getFirstPlayerName", "getSecondPlayerName", "getFirstPlayerPicturePath",
            "getSecondPlayerPicturePath");

    private Records() {}

    /** The description as a map in line order; null for null. */
    public static Map<String, String> parse(String description) {
        if (description == null) return null;
        Map<String, String> map = new LinkedHashMap<>();
        for (String line : description.split("\n")) {
            if (line.isEmpty()) continue;
            int eq = line.indexOf('=');
            map.put(line.substring(0, eq), line.substring(eq + 1));
        }
        return map;
    }
}
