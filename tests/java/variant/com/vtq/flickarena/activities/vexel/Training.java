package com.vtq.flickarena.activities.vexel;

import com.vtq.flickarena.testhost.HostLog;

/** A host with the training description but whose result method is an instance method: the static lookup
 *  must fail and the call be skipped. */
public class Training {
    public static void showDescription(int trainingId) {
        HostLog.record("showDescription " + trainingId);
    }

    public void showResult(int value, boolean result) {
        HostLog.record("instance showResult " + value + " " + result);
    }
}
