#pragma once
// The host bridge of the mobile host: reads the settings record from the host's static field and calls
// the host's static methods through JNI. Every class, field and method is looked up afresh on each call,
// on the calling thread's JNI environment; a lookup that fails makes the call a no-op and leaves no Java
// exception pending.
#include <jni.h>

#include <string>

#include "host/HostBridge.h"

class JniHostBridge final : public HostBridge {
  public:
    /// Reads VexelGame.gameProperties field by field through the class its gameMode names. Null when
    /// there is no VM, the static field is missing or null, the object is not of the class its gameMode
    /// names, or any field or getter cannot be read.
    std::unique_ptr<GameProperties> loadGameProperties() override;

    void sendMessage(int code, const std::string& text) override;
    void keyBackClicked() override;
    void showStatistics(const std::array<int, 12>& values, bool running) override;
    void showDescription(int trainingId) override;
    void showResult(int value, bool result) override;
    void achievementsPersistency(int trainingId, int medal, int theme) override;

  private:
    // Each builder fills `record` from `object` through `cls` and returns it. The readers below stop
    // touching the VM once a read has failed: the failure stays pending as a Java exception, which
    // loadGameProperties checks once at the end.
    GameProperties* buildGameProperties(JNIEnv* env, jclass cls, jobject object, GameProperties* record);
    MatchProperties* buildMatchProperties(JNIEnv* env, jclass cls, jobject object, MatchProperties* record);
    TrainingProperties* buildTrainingProperties(JNIEnv* env, jclass cls, jobject object,
                                                TrainingProperties* record);
    ConnectedMatchProperties* buildConnectedMatchProperties(JNIEnv* env, jclass cls, jobject object,
                                                            ConnectedMatchProperties* record);

    /// An int field ("I").
    int getIntFromObject(JNIEnv* env, jclass cls, const std::string& name, jobject object);
    /// A boolean field ("Z"); any non-zero value is true.
    bool getBooleanFromObject(JNIEnv* env, jclass cls, const std::string& name, jobject object);
    /// The result of a "()Ljava/lang/String;" getter as UTF-8; a null result reads as empty.
    std::string getStringFromObject(JNIEnv* env, jclass cls, const std::string& name, jobject object);
};
