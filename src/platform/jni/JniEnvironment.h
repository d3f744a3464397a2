#pragma once
// The Java VM the library was loaded into, and the JNI environment of the calling thread. A thread the VM
// does not know yet is attached on first use and detached again when it ends.
#include <jni.h>

class JniEnvironment {
  public:
    /// Remembers the VM (JNI_OnLoad). Null forgets it.
    static void setVm(JavaVM* vm);
    static JavaVM* vm();

    /// The environment of the calling thread, attaching it if needed; null without a VM or when the VM
    /// refuses to attach the thread.
    static JNIEnv* current();

    /// Clears a pending Java exception, so that no failed lookup or throwing host method leaks one into
    /// the caller. Returns whether there was one.
    static bool clearException(JNIEnv* env);
};

/// A local reference released when the holder goes out of scope.
template <typename T>
class LocalRef {
  public:
    LocalRef(JNIEnv* env, T ref) : env(env), ref(ref) {}
    ~LocalRef() {
        if (ref) env->DeleteLocalRef(ref);
    }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;

    T get() const { return ref; }
    explicit operator bool() const { return ref != nullptr; }

  private:
    JNIEnv* env;
    T ref;
};
