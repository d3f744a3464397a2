package com.vtq.flickarena.activities.vexel;

import com.vtq.flickarena.testhost.HostLog;

/** The test host's training screens: the drill's description and its result. */
public class Training {
    public static void showDescription(int trainingId) {
        HostLog.record("showDescription " + trainingId);
    }

    public static void showResult(int value, boolean result) {
        HostLog.record("showResult " + value + " " + result);
    }
}
