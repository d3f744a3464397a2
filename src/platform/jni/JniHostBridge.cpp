/*
 * Copies the Java host's settings object into a C++ record and passes the core's calls on to
 * static Java methods. For the record, gameMode is read first; it picks the concrete Java class
 * and the C++ type, and chained builders then fill the shared part before the specific one. The
 * readers report failure through the pending Java exception, so a 0, false or empty string means
 * nothing until loadGameProperties has checked for one. Outgoing calls share withStaticMethod for
 * lookup and cleanup, while their lambdas only convert arguments. They return nothing, so a caller
 * cannot tell a dropped call from a delivered one.
 */
#include "platform/jni/JniHostBridge.h"

#include "config/JavaValues.h"
#include "platform/jni/JniEnvironment.h"
#include "platform/jni/ModifiedUtf8.h"

namespace {

// Looks up the static method `name` with `signature` on `className` and hands it to `call`; does nothing
// when the VM, the class or the method is missing. Any exception left by the lookup or by the host method
// itself is cleared, and the class reference is released.
template <typename Call>
void withStaticMethod(const std::string& className, const std::string& name, const std::string& signature,
                      Call call) {
    JNIEnv* env = JniEnvironment::current();
    if (!env) return;
    LocalRef<jclass> cls(env, env->FindClass(className.c_str()));
    // A failed FindClass returns null with a Java exception pending. It has to be cleared here,
    // since most JNI functions must not be called while one is pending.
    if (!cls) {
        JniEnvironment::clearException(env);
        return;
    }
    jmethodID method = env->GetStaticMethodID(cls.get(), name.c_str(), signature.c_str());
    if (!method) {
        JniEnvironment::clearException(env);
        return;
    }
    // The call runs before this function returns, so callers may capture their arguments by
    // reference. The class reference is still held by cls here and must not be kept beyond the
    // call.
    call(env, cls.get(), method);
    JniEnvironment::clearException(env);
}

}  // namespace

// Works in two stages: gameMode is read through the base class, then the whole record is read
// through the class that mode selects. The caller owns the result. An early return releases the
// local references taken so far through their LocalRef holders.
std::unique_ptr<GameProperties> JniHostBridge::loadGameProperties() {
    JNIEnv* env = JniEnvironment::current();
    if (!env) return nullptr;

    LocalRef<jclass> gameClass(env, env->FindClass(JavaValues::VT_FLICK_ARENA_CLASS.c_str()));
    if (!gameClass) {
        JniEnvironment::clearException(env);
        return nullptr;
    }
    jfieldID field = env->GetStaticFieldID(gameClass.get(), JavaValues::GAME_PROPERTIES_FIELD.c_str(),
                                           JavaValues::GAME_PROPERTIES_SIGNATURE.c_str());
    if (!field) {
        JniEnvironment::clearException(env);
        return nullptr;
    }
    // The concrete class is not known yet, so gameMode is looked up on the base class.
    LocalRef<jclass> baseClass(env, env->FindClass(JavaValues::GAME_PROPERTIES_CLASS.c_str()));
    if (!baseClass) {
        JniEnvironment::clearException(env);
        return nullptr;
    }
    LocalRef<jobject> object(env, env->GetStaticObjectField(gameClass.get(), field));
    // A null field value is an ordinary result and raises no exception, so there is nothing to
    // clear.
    if (!object) return nullptr;

    const int gameMode = getIntFromObject(env, baseClass.get(), JavaValues::GAME_MODE_FIELD, object.get());
    // getIntFromObject returns 0 on failure, which looks like a real mode. Without this check a
    // failed read would go on to select a class.
    if (JniEnvironment::clearException(env)) return nullptr;

    // The pointer doubles as the tag for the record type: the branches further down compare
    // addresses, not text. It must therefore keep pointing at one of these JavaValues constants
    // and not at a copy. Modes other than the three tested fall back to MatchProperties.
    const std::string* className = &JavaValues::MATCH_PROPERTIES_CLASS;
    if (gameMode == GAME_MODE_QUICK_GAME || gameMode == GAME_MODE_BLUETOOTH) {
        className = &JavaValues::CONNECTED_MATCH_PROPERTIES_CLASS;
    } else if (gameMode == GAME_MODE_TRAINING) {
        className = &JavaValues::TRAINING_PROPERTIES_CLASS;
    }
    LocalRef<jclass> cls(env, env->FindClass(className->c_str()));
    if (!cls) {
        JniEnvironment::clearException(env);
        return nullptr;
    }
    // Reading a field through a class the object does not belong to is undefined behaviour in the VM, so
    // a record whose class does not match its gameMode is refused rather than read.
    if (!env->IsInstanceOf(object.get(), cls.get())) return nullptr;

    // The record type must match the class chosen above, because the builder looks up its specific
    // fields on cls. The typed pointer keeps ownership while the builder writes through get(),
    // then moves into the base pointer.
    std::unique_ptr<GameProperties> record;
    if (className == &JavaValues::CONNECTED_MATCH_PROPERTIES_CLASS) {
        auto connected = std::make_unique<ConnectedMatchProperties>();
        buildConnectedMatchProperties(env, cls.get(), object.get(), connected.get());
        record = std::move(connected);
    } else if (className == &JavaValues::TRAINING_PROPERTIES_CLASS) {
        auto training = std::make_unique<TrainingProperties>();
        buildTrainingProperties(env, cls.get(), object.get(), training.get());
        record = std::move(training);
    } else {
        auto match = std::make_unique<MatchProperties>();
        buildMatchProperties(env, cls.get(), object.get(), match.get());
        record = std::move(match);
    }
    // One check covers all the reads of the builder, because the first failure stays pending
    // through the later ones. A partly filled record is destroyed here rather than returned.
    if (JniEnvironment::clearException(env)) return nullptr;
    return record;
}

// Fills the part shared by all record types. cls is the concrete class, yet the lookups also find
// members declared in its superclasses, so the builders can pass the same cls down the chain. The
// ids and the theme come from fields, the names and picture paths from getter methods.
GameProperties* JniHostBridge::buildGameProperties(JNIEnv* env, jclass cls, jobject object,
                                                   GameProperties* record) {
    record->gameMode = getIntFromObject(env, cls, JavaValues::GAME_MODE_FIELD, object);
    record->theme = getIntFromObject(env, cls, JavaValues::THEME_FIELD, object);
    record->firstTeamId = getIntFromObject(env, cls, JavaValues::FIRST_TEAM_COAT_ID_FIELD, object);
    record->secondTeamId = getIntFromObject(env, cls, JavaValues::SECOND_TEAM_COAT_ID_FIELD, object);
    record->firstUniformId = getIntFromObject(env, cls, JavaValues::FIRST_TEAM_UNIFORM_ID_FIELD, object);
    record->secondUniformId = getIntFromObject(env, cls, JavaValues::SECOND_TEAM_UNIFORM_ID_FIELD, object);
    record->firstPlayerName = getStringFromObject(env, cls, JavaValues::LEFT_PLAYER_NAME_GETTER, object);
    record->secondPlayerName = getStringFromObject(env, cls, JavaValues::RIGHT_PLAYER_NAME_GETTER, object);
    record->firstPlayerPicturePath =
        getStringFromObject(env, cls, JavaValues::LEFT_PLAYER_PIC_PATH_GETTER, object);
    record->secondPlayerPicturePath =
        getStringFromObject(env, cls, JavaValues::RIGHT_PLAYER_PIC_PATH_GETTER, object);
    return record;
}

MatchProperties* JniHostBridge::buildMatchProperties(JNIEnv* env, jclass cls, jobject object,
                                                     MatchProperties* record) {
    // The base part comes first, but a failure in it does not stop this function: the next reader
    // sees the pending exception and returns its default.
    buildGameProperties(env, cls, object, record);
    record->time = getIntFromObject(env, cls, JavaValues::MATCH_PERIOD_DURATION_FIELD, object);
    return record;
}

TrainingProperties* JniHostBridge::buildTrainingProperties(JNIEnv* env, jclass cls, jobject object,
                                                           TrainingProperties* record) {
    buildGameProperties(env, cls, object, record);
    record->trainingId = getIntFromObject(env, cls, JavaValues::TRAINING_ID_FIELD, object);
    record->isHome = getBooleanFromObject(env, cls, JavaValues::TRAINING_IS_HOME_FIELD, object);
    return record;
}

ConnectedMatchProperties* JniHostBridge::buildConnectedMatchProperties(JNIEnv* env, jclass cls,
                                                                       jobject object,
                                                                       ConnectedMatchProperties* record) {
    // Goes through buildMatchProperties, which itself calls buildGameProperties, so a connected
    // match also gets its time.
    buildMatchProperties(env, cls, object, record);
    record->isServer = getBooleanFromObject(env, cls, JavaValues::CONNECTED_MATCH_IS_SERVER_FIELD, object);
    return record;
}

int JniHostBridge::getIntFromObject(JNIEnv* env, jclass cls, const std::string& name, jobject object) {
    // GetFieldID must not be called with an exception pending. Returning early also keeps the
    // first failure in place for loadGameProperties to find.
    if (env->ExceptionCheck()) return 0;
    jfieldID field = env->GetFieldID(cls, name.c_str(), JavaValues::INT_SIG.c_str());
    if (!field) return 0;
    return env->GetIntField(object, field);
}

bool JniHostBridge::getBooleanFromObject(JNIEnv* env, jclass cls, const std::string& name, jobject object) {
    if (env->ExceptionCheck()) return false;
    jfieldID field = env->GetFieldID(cls, name.c_str(), JavaValues::BOOLEAN_SIG.c_str());
    if (!field) return false;
    return env->GetBooleanField(object, field) != 0;
}

// Calls a getter instead of reading a field, so Java code runs here and may throw. An empty result
// can mean a null string, an empty string or a failure; only the pending exception marks the
// failure.
std::string JniHostBridge::getStringFromObject(JNIEnv* env, jclass cls, const std::string& name,
                                               jobject object) {
    if (env->ExceptionCheck()) return {};
    jmethodID getter = env->GetMethodID(cls, name.c_str(), JavaValues::STRING_SIG.c_str());
    if (!getter) return {};
    LocalRef<jstring> value(env, static_cast<jstring>(env->CallObjectMethod(object, getter)));
    // The exception test is needed besides the null test because the result of a call that threw
    // must not be used. The holder can still release its reference, as DeleteLocalRef is allowed
    // while an exception is pending.
    if (!value || env->ExceptionCheck()) return {};
    const char* chars = env->GetStringUTFChars(value.get(), nullptr);
    if (!chars) return {};  // out of memory: an OutOfMemoryError is pending and fails the record
    // toUtf8 copies into its own string, so it has to run before the VM's buffer is released on
    // the next line.
    std::string text = ModifiedUtf8::toUtf8(chars);
    env->ReleaseStringUTFChars(value.get(), chars);
    return text;
}

void JniHostBridge::sendMessage(int code, const std::string& text) {
    withStaticMethod(
        JavaValues::VT_FLICK_ARENA_CLASS, JavaValues::SEND_MESSAGE_TO_JAVA_METHOD,
        JavaValues::SEND_MESSAGE_TO_JAVA_METHOD_PARAM, [&](JNIEnv* env, jclass cls, jmethodID method) {
            // fromUtf8 writes a zero byte as C0 80, so c_str() does not cut the text short at an
            // embedded zero.
            LocalRef<jstring> string(env, env->NewStringUTF(ModifiedUtf8::fromUtf8(text).c_str()));
            // When the string cannot be made the message is dropped; withStaticMethod clears the
            // exception that is left.
            if (!string) return;
            env->CallStaticVoidMethod(cls, method, static_cast<jint>(code), string.get());
        });
}

void JniHostBridge::keyBackClicked() {
    withStaticMethod(
        JavaValues::VT_FLICK_ARENA_CLASS, JavaValues::KEY_BACK_CLICKED_METHOD, JavaValues::VOID_NO_PARAMS,
        [](JNIEnv* env, jclass cls, jmethodID method) { env->CallStaticVoidMethod(cls, method); });
}

void JniHostBridge::showStatistics(const std::array<int, 12>& v, bool running) {
    withStaticMethod(JavaValues::VT_FLICK_ARENA_MATCH_CLASS, JavaValues::SHOW_STATS_METHOD,
                     JavaValues::SHOW_STATS_PARAM_CODE, [&](JNIEnv* env, jclass cls, jmethodID method) {
                         // Twelve ints in slots 0 to 11, then the flag in slot 12. JNI does not
                         // check these against the signature, so the array size, the order and the
                         // union member used (i for int, z for boolean) must change together with
                         // SHOW_STATS_PARAM_CODE.
                         jvalue args[13];
                         for (size_t i = 0; i < v.size(); ++i) args[i].i = v[i];
                         args[12].z = running ? JNI_TRUE : JNI_FALSE;
                         env->CallStaticVoidMethodA(cls, method, args);
                     });
}

void JniHostBridge::showDescription(int trainingId) {
    withStaticMethod(JavaValues::VT_FLICK_ARENA_TRAINING_CLASS, JavaValues::SHOW_DESCRIPTION_METHOD,
                     JavaValues::SHOW_DESCRIPTION_METHOD_PARAM_CODE,
                     [&](JNIEnv* env, jclass cls, jmethodID method) {
                         env->CallStaticVoidMethod(cls, method, static_cast<jint>(trainingId));
                     });
}

void JniHostBridge::showResult(int value, bool result) {
    withStaticMethod(JavaValues::VT_FLICK_ARENA_TRAINING_CLASS, JavaValues::SHOW_RESULT_METHOD,
                     JavaValues::SHOW_RESULT_METHOD_PARAM, [&](JNIEnv* env, jclass cls, jmethodID method) {
                         // The slots follow the Java parameter order, the int first and the
                         // boolean second.
                         jvalue args[2];
                         args[0].i = value;
                         args[1].z = result ? JNI_TRUE : JNI_FALSE;
                         env->CallStaticVoidMethodA(cls, method, args);
                     });
}

void JniHostBridge::achievementsPersistency(int trainingId, int medal, int theme) {
    withStaticMethod(JavaValues::ACHIEVEMENTS_CLASS, JavaValues::ACHIEVEMENTS_METHOD,
                     JavaValues::ACHIEVEMENTS_METHOD_PARAM_CODE,
                     [&](JNIEnv* env, jclass cls, jmethodID method) {
                         // All three arguments are ints, so swapping two of them would still match
                         // the signature and go unnoticed; keep the order trainingId, medal,
                         // theme.
                         env->CallStaticVoidMethod(cls, method, static_cast<jint>(trainingId),
                                                   static_cast<jint>(medal), static_cast<jint>(theme));
                     });
}
