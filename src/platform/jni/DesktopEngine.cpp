// Native side of com.vtq.flickarena.engine.DesktopEngine, the engine's Java side on a desktop JVM: it
// opens the headless backend, runs the game's launch and steps frames on the calling thread, and answers
// a few queries about the running game for the tests of the host bridge. On a phone none of this is used:
// the engine's own activity owns the surface and the frame loop.
#include <cxxabi.h>
#include <jni.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <typeinfo>

#include "app/GameApplication.h"
#include "engine/base/Clock.h"
#include "engine/input/EventKeyboard.h"
#include "engine/node/Application.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/HeadlessBackend.h"
#include "host/Command.h"
#include "host/HostBridge.h"
#include "host/MessageHandler.h"
#include "platform/jni/JniEnvironment.h"
#include "platform/jni/ModifiedUtf8.h"
#include "platform/jni/QueueTransfer.h"

namespace {

// Set once the launch has succeeded and not cleared again, so init can succeed only once; until
// then step does nothing.
bool engineStarted = false;

std::string className(const std::type_info& type) {
    // With no buffer passed in, __cxa_demangle allocates the result with malloc, hence free rather
    // than delete. The name is copied into the string before that. On failure the raw type name is
    // returned, and freeing a null pointer does nothing.
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

// A scene factory wraps the game's layer in a plain engine scene; the layer is what names the game.
std::string runningSceneName() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return {};
    // The exact type is compared, so a class derived from Scene is reported under its own name.
    // Only a plain Scene with children is looked through, to its first child; a plain one without
    // children is reported as the engine's Scene itself.
    if (typeid(*scene) == typeid(engine::Scene) && !scene->getChildren().empty()) {
        const engine::Node& layer = *scene->getChildren().front();
        return className(typeid(layer));
    }
    return className(typeid(*scene));
}

// One "key=value" line per member; string members also give their length in bytes, so that a test can
// tell standard UTF-8 from the JVM's modified form.
std::string describe(const GameProperties* record) {
    if (!record) return {};
    std::ostringstream out;
    const auto* match = dynamic_cast<const MatchProperties*>(record);
    const auto* training = dynamic_cast<const TrainingProperties*>(record);
    const auto* connected = dynamic_cast<const ConnectedMatchProperties*>(record);
    // The order decides when a record passes more than one cast: connected wins over training, and
    // training over match. The optional lines further down test each cast on its own, so such a
    // record gets the lines of each type it matches.
    const char* cls = connected  ? "ConnectedMatchProperties"
                      : training ? "TrainingProperties"
                      : match    ? "MatchProperties"
                                 : "GameProperties";
    out << "class=" << cls << '\n';
    out << "gameMode=" << record->gameMode << '\n';
    out << "theme=" << record->theme << '\n';
    out << "firstTeamId=" << record->firstTeamId << '\n';
    out << "firstUniformId=" << record->firstUniformId << '\n';
    out << "secondTeamId=" << record->secondTeamId << '\n';
    out << "secondUniformId=" << record->secondUniformId << '\n';
    out << "firstPlayerName=" << record->firstPlayerName << '\n';
    // size() counts bytes, not characters: an e with an acute accent counts 2, and an emoji beyond
    // U+FFFF counts 4 in standard UTF-8 but 6 in the modified form.
    out << "firstPlayerNameBytes=" << record->firstPlayerName.size() << '\n';
    out << "secondPlayerName=" << record->secondPlayerName << '\n';
    out << "firstPlayerPicturePath=" << record->firstPlayerPicturePath << '\n';
    out << "secondPlayerPicturePath=" << record->secondPlayerPicturePath << '\n';
    if (match) out << "time=" << match->time << '\n';
    if (training) {
        out << "trainingId=" << training->trainingId << '\n';
        out << "isHome=" << (training->isHome ? "true" : "false") << '\n';
    }
    if (connected) out << "isServer=" << (connected->isServer ? "true" : "false") << '\n';
    return out.str();
}

jstring toJava(JNIEnv* env, const std::string& utf8) {
    // NewStringUTF expects modified UTF-8, in which characters beyond U+FFFF are written as two
    // encoded surrogates, so standard UTF-8 can't be handed over as it is.
    return env->NewStringUTF(ModifiedUtf8::fromUtf8(utf8).c_str());
}

engine::HeadlessBackend* headlessBackend() {
    // Null when no backend is set or when it is of another kind; callers must check.
    return dynamic_cast<engine::HeadlessBackend*>(engine::Director::getInstance()->getBackend());
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_vtq_flickarena_engine_DesktopEngine_init(JNIEnv*, jclass, jint width,
                                                                             jint height) {
    // A second start and an empty window are refused before anything is touched, so a running game
    // keeps its clock and backend.
    if (engineStarted || width <= 0 || height <= 0) return JNI_FALSE;
    engine::Application* application = engine::Application::getInstance();
    if (!application) return JNI_FALSE;
    // The manual clock comes before the backend and the launch, so that launch code reading the
    // time already gets it.
    engine::Clock::useManualClock();
    auto backend = std::make_unique<engine::HeadlessBackend>(
        engine::Size(static_cast<float>(width), static_cast<float>(height)));
    if (!engine::Director::getInstance()->setBackend(std::move(backend))) return JNI_FALSE;
    // The launch needs the backend in place. If it reports failure the flag stays false, and step
    // keeps ignoring calls.
    engineStarted = application->applicationDidFinishLaunching();
    return engineStarted ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_vtq_flickarena_engine_DesktopEngine_step(JNIEnv*, jclass, jint frames) {
    if (!engineStarted) return;
    // One mainLoop call per frame, finished before returning to Java; a count of zero or less runs
    // none.
    for (jint i = 0; i < frames; ++i) engine::Director::getInstance()->mainLoop();
}

JNIEXPORT void JNICALL Java_com_vtq_flickarena_engine_DesktopEngine_pressBack(JNIEnv*, jclass) {
    // Without a headless backend the key press is dropped without a word to the caller.
    if (engine::HeadlessBackend* backend = headlessBackend()) backend->injectKey(engine::KeyCode::BACK);
}

JNIEXPORT jstring JNICALL Java_com_vtq_flickarena_engine_DesktopEngine_runningScene(JNIEnv* env, jclass) {
    return toJava(env, runningSceneName());
}

JNIEXPORT jint JNICALL Java_com_vtq_flickarena_engine_DesktopEngine_sceneStackDepth(JNIEnv*, jclass) {
    return static_cast<jint>(engine::Director::getInstance()->getSceneStackDepth());
}

JNIEXPORT jint JNICALL Java_com_vtq_flickarena_engine_DesktopEngine_queueSize(JNIEnv*, jclass) {
    return MessageHandler::getInstance().queue->size();
}

JNIEXPORT jobjectArray JNICALL Java_com_vtq_flickarena_engine_DesktopEngine_takeQueue(JNIEnv* env, jclass) {
    return takeQueueAsStrings(env, *MessageHandler::getInstance().queue);
}

JNIEXPORT jstring JNICALL Java_com_vtq_flickarena_engine_DesktopEngine_gameProperties(JNIEnv* env, jclass) {
    auto* application = dynamic_cast<GameApplication*>(engine::Application::getInstance());
    // An application of another type and a missing record both give an empty string, not null.
    return toJava(env, application ? describe(application->gameProperties.get()) : std::string());
}

JNIEXPORT jstring JNICALL Java_com_vtq_flickarena_engine_DesktopEngine_readGameProperties(JNIEnv* env,
                                                                                          jclass) {
    // Asks the host bridge for a record instead of describing the application's own. The loaded
    // one lives just for this call, its text being copied into the Java string. Here a missing
    // record gives null, unlike gameProperties.
    std::unique_ptr<GameProperties> record = hostBridge().loadGameProperties();
    return record ? toJava(env, describe(record.get())) : nullptr;
}

JNIEXPORT jboolean JNICALL Java_com_vtq_flickarena_engine_DesktopEngine_callHost(
    JNIEnv* env, jclass, jstring call, jintArray values, jstring text, jboolean onNewThread) {
    if (!call || !values) return JNI_FALSE;
    const char* callChars = env->GetStringUTFChars(call, nullptr);
    if (!callChars) return JNI_FALSE;
    // Copied so that the JVM's characters can be released at once. No conversion is needed,
    // because the name is only compared with plain ASCII words.
    const std::string name = callChars;
    env->ReleaseStringUTFChars(call, callChars);
    std::string message;
    if (text) {
        const char* chars = env->GetStringUTFChars(text, nullptr);
        if (!chars) return JNI_FALSE;
        // The JVM hands out modified UTF-8, while the bridge gets standard UTF-8. A null text
        // leaves the message empty.
        message = ModifiedUtf8::toUtf8(chars);
        env->ReleaseStringUTFChars(text, chars);
    }
    std::vector<jint> v(static_cast<size_t>(env->GetArrayLength(values)));
    // The values are copied out of the Java array here, so the work below needs no JNIEnv, which
    // is valid only on its own thread.
    if (!v.empty()) env->GetIntArrayRegion(values, 0, static_cast<jsize>(v.size()), v.data());

    struct HostCall {
        const char* name;
        size_t values;
    };
    // Each call with the least number of values it needs. The lambda below indexes v without
    // checking, so this table must agree with the highest index used there: showStatistics reads
    // up to v[12] and so needs 13. Surplus values are ignored.
    static const HostCall known[] = {{"sendMessage", 1},     {"keyBackClicked", 0},
                                     {"showStatistics", 13}, {"showDescription", 1},
                                     {"showResult", 2},      {"achievementsPersistency", 3}};
    bool accepted = false;
    for (const HostCall& k : known) accepted = accepted || (name == k.name && v.size() >= k.values);
    if (!accepted) return JNI_FALSE;

    // Captures by reference and fetches the bridge inside, so that the lookup too happens on the
    // thread that makes the call.
    auto perform = [&] {
        HostBridge& host = hostBridge();
        if (name == "sendMessage") {
            host.sendMessage(v[0], message);
        } else if (name == "keyBackClicked") {
            host.keyBackClicked();
        } else if (name == "showStatistics") {
            std::array<int, 12> stats{};
            // The first twelve values are the figures; the thirteenth, v[12], is the flag passed
            // beside them.
            for (size_t i = 0; i < stats.size(); ++i) stats[i] = v[i];
            host.showStatistics(stats, v[12] != 0);
        } else if (name == "showDescription") {
            host.showDescription(v[0]);
        } else if (name == "showResult") {
            host.showResult(v[0], v[1] != 0);
        } else if (name == "achievementsPersistency") {
            host.achievementsPersistency(v[0], v[1], v[2]);
        }
    };
    if (onNewThread) {
        std::thread thread(perform);
        // Joining keeps the captured locals alive while the thread uses them, and means the call
        // has been made by the time Java continues.
        thread.join();
    } else {
        perform();
    }
    // True says that the name and value count were accepted and the call was made, not what the
    // host did with it.
    return JNI_TRUE;
}

}  // extern "C"
