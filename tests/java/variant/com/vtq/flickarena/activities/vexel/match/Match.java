package com.vtq.flickarena.activities.vexel.match;

import com.vtq.flickarena.testhost.HostLog;

/** A host whose statistics method takes the wrong arguments (no running flag): the lookup must fail. */
public class Match {
    public static void showStatistics(int firstCoat, int firstGoals, int firstTouches, int firstKicks,
                                      int firstFouls, int firstUniform, int secondCoat, int secondGoals,
                                      int secondTouches, int secondKicks, int secondFouls, int secondUniform) {
        HostLog.record("showStatistics without the running flag");
    }
}
