package com.vtq.flickarena.activities.vexel.match;

import com.vtq.flickarena.testhost.HostLog;

/** The test host's statistics screen of a match. */
public class Match {
    public static void showStatistics(int firstCoat, int firstGoals, int firstTouches, int firstKicks,
                                      int firstFouls, int firstUniform, int secondCoat, int secondGoals,
                                      int secondTouches, int secondKicks, int secondFouls, int secondUniform,
                                      boolean running) {
        HostLog.record("showStatistics " + firstCoat + " " + firstGoals + " " + firstTouches + " " + firstKicks
                + " " + firstFouls + " " + firstUniform + " " + secondCoat + " " + secondGoals + " "
                + secondTouches + " " + secondKicks + " " + secondFouls + " " + secondUniform + " " + running);
    }
}
