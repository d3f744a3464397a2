package com.vtq.flickarena.activities.vexel;

import com.vtq.flickarena.models.gameproperties.GameProperties;
import com.vtq.flickarena.testhost.HostLog;

/** The test host's game activity: holds the settings record the core reads at launch, receives the core's
 *  messages and back key, and declares the two native entries of the game library. */
public class VexelGame {
    public static GameProperties gameProperties;

    public static void _onMessageFromVexelReceived(int code, String text) {
        HostLog.record("message " + code + " " + text);
    }

    public static void keyBackClicked() {
        HostLog.record("keyBackClicked");
    }

    /** Starts another game: the empty scene replaces the running one and launches from gameProperties. */
    public static native void reloadEmptyScene();

    /** A control code (acts at once, game thread only) or a peer message (queued, any thread). */
    public static native void _sendMessageToVexel(int code, String text);
}
