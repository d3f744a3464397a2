package com.vtq.flickarena.achievements;

import com.vtq.flickarena.testhost.HostLog;

/** The test host's store of training medals. */
public class AchievementsPersistency {
    public static void achievementsPersistency(int trainingId, int medal, int theme) {
        HostLog.record("achievementsPersistency " + trainingId + " " + medal + " " + theme);
    }
}
