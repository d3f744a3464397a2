// The library's JNI start hook and the native methods of the host class
// com.vtq.flickarena.activities.vexel.VexelGame:
//   static native void reloadEmptyScene();                       game thread only
//   static native void _sendMessageToVexel(int code, String text); control codes on the game thread,
//                                                                  peer codes from any thread
#include <jni.h>

#include <string>

#include "app/NativeEntries.h"
#include "host/HostBridge.h"
#include "platform/jni/JniEnvironment.h"
#include "platform/jni/JniHostBridge.h"
#include "platform/jni/ModifiedUtf8.h"

namespace {

// Lives as long as the library: the core borrows it through setHostBridge.
JniHostBridge jniBridge;

}  // namespace

extern "C" {

/// Library start: remembers the VM, installs the JNI host bridge and runs the core's start hook (its one
/// debug line tagged "main", and the application object).
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JniEnvironment::setVm(vm);
    setHostBridge(&jniBridge);
    flickNativeStart();
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) {
    setHostBridge(nullptr);
    JniEnvironment::setVm(nullptr);
}

JNIEXPORT void JNICALL Java_com_vtq_flickarena_activities_vexel_VexelGame_reloadEmptyScene(JNIEnv*, jclass) {
    flickNativeReloadEmptyScene();
}

JNIEXPORT void JNICALL Java_com_vtq_flickarena_activities_vexel_VexelGame__1sendMessageToVexel(JNIEnv* env,
                                                                                               jclass,
                                                                                               jint code,
                                                                                               jstring text) {
    std::string utf8;
    if (text) {
        const char* chars = env->GetStringUTFChars(text, nullptr);
        if (!chars) return;  // out of memory: the OutOfMemoryError stays pending for the caller
        utf8 = ModifiedUtf8::toUtf8(chars);
        env->ReleaseStringUTFChars(text, chars);
    }
    flickNativeMessage(code, utf8);
}

}  // extern "C"
