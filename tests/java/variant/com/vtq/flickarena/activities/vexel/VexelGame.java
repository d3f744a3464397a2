package com.vtq.flickarena.activities.vexel;

import com.vtq.flickarena.models.gameproperties.GameProperties;

/** A host whose game activity lacks the message method and the back-key method; the natives and the
 *  settings field are there. */
public class VexelGame {
    public static GameProperties gameProperties;

    public static native void reloadEmptyScene();

    public static native void _sendMessageToVexel(int code, String text);
}
