#pragma once
// Hands the waiting peer commands to Java as strings ("code|item|item..."), for the desktop JVM's tests of
// the bridge. A command leaves the queue only once its string is in the array.
#include <jni.h>

class SyncQueue;

/// A new String[] with every command now waiting, oldest first, each taken off the queue once it is in
/// the array. Null (nothing taken) when the array cannot be made. When a string cannot be made, the
/// array is returned as far as it was filled, with the Java exception left pending and that command and
/// the later ones still queued.
jobjectArray takeQueueAsStrings(JNIEnv* env, SyncQueue& queue);
