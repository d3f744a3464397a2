/*
 * Gives native code a JNIEnv for whichever thread it runs on, attaching the thread to the JVM if
 * necessary. setVm must come first; until then current returns null.
 */
#include "platform/jni/JniEnvironment.h"

#include <atomic>

namespace {

std::atomic<JavaVM*> savedVm{nullptr};

// Detaches a thread this library attached when that thread ends.
struct AttachedThread {
    JavaVM* attachedTo = nullptr;
    ~AttachedThread() {
        if (attachedTo) attachedTo->DetachCurrentThread();
    }
};

thread_local AttachedThread attachedThread;

}  // namespace

void JniEnvironment::setVm(JavaVM* vm) {
    savedVm.store(vm);
}

JavaVM* JniEnvironment::vm() {
    return savedVm.load();
}

JNIEnv* JniEnvironment::current() {
    JavaVM* vm = savedVm.load();
    if (!vm) return nullptr;
    void* env = nullptr;
    const jint status = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_OK) return static_cast<JNIEnv*>(env);
    if (status != JNI_EDETACHED) return nullptr;
    JNIEnv* attached = nullptr;
#ifdef __ANDROID__
    if (vm->AttachCurrentThread(&attached, nullptr) != JNI_OK) return nullptr;
#else
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&attached), nullptr) != JNI_OK) return nullptr;
#endif
    // Recorded only for threads attached here, so threads that already belonged to the JVM are not
    // detached by the destructor.
    attachedThread.attachedTo = vm;
    return attached;
}

bool JniEnvironment::clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}
