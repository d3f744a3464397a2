package com.vtq.flickarena.engine;

/**
 * The engine's Java side on a desktop JVM. On a phone the engine's own activity loads the game library,
 * owns the rendering surface and drives the frames; on a desktop JVM nothing does, so this class loads the
 * game library with this driver in it (flickdesktopengine: the bridge, the core and these entries), opens
 * the engine's headless backend and runs frames when asked. The thread that calls
 * {@link #step} is the game thread: control codes and reloads must come from it.
 *
 * <p>The queries at the end exist for tests of the host bridge; they read state on the game thread.
 */
public final class DesktopEngine {
    static {
        System.loadLibrary("flickdesktopengine");
    }

    private DesktopEngine() {}

    /** Opens the headless backend at width x height points and runs the game's launch: the empty scene,
     *  which reads VexelGame.gameProperties on its first frame. False when the backend cannot open or the
     *  engine was already started. */
    public static native boolean init(int width, int height);

    /** Runs that many frames of 1/30 s on the calling thread. */
    public static native void step(int frames);

    /** Presses the back key; it reaches the running scene on the next frame. */
    public static native void pressBack();

    /** Class of the running scene's content, such as "InitialScene" or "PassAndPlayLayer"; "" when no
     *  scene runs. */
    public static native String runningScene();

    /** Number of scenes on the engine's scene stack. */
    public static native int sceneStackDepth();

    /** Number of peer commands waiting in the queue. */
    public static native int queueSize();

    /** Takes every waiting peer command off the queue, oldest first, each as its code followed by
     *  "|item" for every item. A command leaves the queue only once it is in the array: when the VM runs
     *  out of memory the exception is thrown and the commands not yet taken stay queued. */
    public static native String[] takeQueue();

    /** The application's settings record of the current game as "key=value" lines; "" before the first
     *  launch. */
    public static native String gameProperties();

    /** Reads VexelGame.gameProperties through the host bridge now, without launching, as
     *  {@link #gameProperties} describes it; null when the bridge refuses the record. */
    public static native String readGameProperties();

    /** Makes the installed host bridge perform one host call as the core would: "sendMessage" (values[0],
     *  text), "keyBackClicked", "showStatistics" (values[0..11], values[12] != 0), "showDescription"
     *  (values[0]), "showResult" (values[0], values[1] != 0), "achievementsPersistency" (values[0..2]).
     *  Returns false for an unknown call or too few values. With onNewThread the call is made from a
     *  fresh native thread that the VM has not seen yet. */
    public static native boolean callHost(String call, int[] values, String text, boolean onNewThread);
}
