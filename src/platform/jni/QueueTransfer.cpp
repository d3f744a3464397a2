/*
 * Drains the command queue into a Java string array by peeking, converting, storing and only then
 * popping.
 */
#include "platform/jni/QueueTransfer.h"

#include <memory>
#include <string>

#include "host/Command.h"
#include "host/SyncQueue.h"
#include "platform/jni/JniEnvironment.h"
#include "platform/jni/ModifiedUtf8.h"

jobjectArray takeQueueAsStrings(JNIEnv* env, SyncQueue& queue) {
    // Commands pushed from now on wait for the next call.
    const int waiting = queue.size();
    LocalRef<jclass> stringClass(env, env->FindClass("java/lang/String"));
    if (!stringClass || env->ExceptionCheck()) return nullptr;
    // The length is fixed at the count taken above. Slots start as null and stay null if the loop
    // ends early.
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(waiting), stringClass.get(), nullptr);
    if (!array || env->ExceptionCheck()) return nullptr;
    for (int i = 0; i < waiting; ++i) {
        std::unique_ptr<Command> command = queue.peek();
        if (!command) break;
        std::string line = std::to_string(command->code);
        // Code 7 with the items a and b becomes 7|a|b; without items the line is just the code.
        for (const std::string& item : command->items) line += "|" + item;
        // The reference is released in each round, so a long queue does not pile up local
        // references.
        LocalRef<jstring> text(env, env->NewStringUTF(ModifiedUtf8::fromUtf8(line).c_str()));
        if (!text || env->ExceptionCheck()) break;
        env->SetObjectArrayElement(array, static_cast<jsize>(i), text.get());
        if (env->ExceptionCheck()) break;
        queue.pop();
    }
    return array;
}
