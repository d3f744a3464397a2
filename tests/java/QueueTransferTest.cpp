// Taking the peer-command queue into a Java array when the JVM runs out of memory half-way: nothing may
// be lost, and no JNI call but the ones allowed with an exception pending may follow the failure.
#include <gtest/gtest.h>
#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "host/Command.h"
#include "host/SyncQueue.h"
#include "platform/jni/QueueTransfer.h"

namespace {

// A JNI environment that answers only what the transfer uses. Strings and arrays are fake handles; the
// array's elements are recorded. `failArray` makes NewObjectArray fail, `failStringAt` makes that
// NewStringUTF call (0-based) fail; either leaves an exception pending, as an OutOfMemoryError would.
struct FakeJvm {
    JNINativeInterface_ table{};
    JNIEnv env{};
    bool failArray = false;
    int failStringAt = -1;
    int stringsMade = 0;
    bool pending = false;
    int callsWhilePending = 0;  ///< calls other than ExceptionCheck and DeleteLocalRef after a failure
    std::vector<std::string> strings;
    std::vector<std::string> elements;
    int arrayLength = -1;

    FakeJvm() {
        table.reserved0 = this;
        table.FindClass = [](JNIEnv* e, const char*) -> jclass {
            self(e).used();
            return reinterpret_cast<jclass>(&self(e).table);
        };
        table.NewObjectArray = [](JNIEnv* e, jsize length, jclass, jobject) -> jobjectArray {
            FakeJvm& f = self(e);
            f.used();
            if (f.failArray) {
                f.pending = true;
                return nullptr;
            }
            f.arrayLength = length;
            f.elements.assign(static_cast<size_t>(length), std::string());
            return reinterpret_cast<jobjectArray>(&f.elements);
        };
        table.NewStringUTF = [](JNIEnv* e, const char* text) -> jstring {
            FakeJvm& f = self(e);
            f.used();
            if (f.stringsMade++ == f.failStringAt) {
                f.pending = true;
                return nullptr;
            }
            f.strings.emplace_back(text);
            // Handles count from 1 so that none is null.
            return reinterpret_cast<jstring>(static_cast<uintptr_t>(f.strings.size()));
        };
        table.SetObjectArrayElement = [](JNIEnv* e, jobjectArray, jsize index, jobject value) {
            FakeJvm& f = self(e);
            f.used();
            f.elements.at(static_cast<size_t>(index)) = f.strings.at(reinterpret_cast<uintptr_t>(value) - 1);
        };
        table.ExceptionCheck = [](JNIEnv* e) -> jboolean { return self(e).pending ? JNI_TRUE : JNI_FALSE; };
        table.DeleteLocalRef = [](JNIEnv*, jobject) {};
        env.functions = &table;
    }

    static FakeJvm& self(JNIEnv* e) {
        return *static_cast<FakeJvm*>(const_cast<void*>(e->functions->reserved0));
    }
    void used() {
        if (pending) ++callsWhilePending;
    }
};

void fill(SyncQueue& queue) {
    for (int code : {200, 320, 330}) {
        auto command = std::make_unique<Command>();
        command->code = code;
        command->items = {std::to_string(code / 100), "x"};
        queue.push(std::move(command));
    }
}

std::vector<int> codesLeft(SyncQueue& queue) {
    std::vector<int> codes;
    while (queue.size() > 0) codes.push_back(queue.pop()->code);
    return codes;
}

TEST(QueueTransfer, CommandsLeaveTheQueueOnlyOnceTheyAreInTheArray) {
    struct Case {
        const char* what;
        bool failArray;
        int failStringAt;
        bool arrayReturned;
        std::vector<std::string> inArray;
        std::vector<int> stillQueued;
    };
    const Case cases[] = {
        {"all goes well", false, -1, true, {"200|2|x", "320|3|x", "330|3|x"}, {}},
        {"no array", true, -1, false, {}, {200, 320, 330}},
        {"first string fails", false, 0, true, {"", "", ""}, {200, 320, 330}},
        {"second string fails", false, 1, true, {"200|2|x", "", ""}, {320, 330}},
        {"last string fails", false, 2, true, {"200|2|x", "320|3|x", ""}, {330}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeJvm jvm;
        jvm.failArray = c.failArray;
        jvm.failStringAt = c.failStringAt;
        SyncQueue queue;
        fill(queue);
        jobjectArray array = takeQueueAsStrings(&jvm.env, queue);
        EXPECT_EQ(array != nullptr, c.arrayReturned);
        if (c.arrayReturned) {
            EXPECT_EQ(jvm.elements, c.inArray);
        }
        EXPECT_EQ(jvm.callsWhilePending, 0) << "JNI was called with an exception pending";
        EXPECT_EQ(codesLeft(queue), c.stillQueued);
    }
}

TEST(QueueTransfer, AnEmptyQueueGivesAnEmptyArray) {
    FakeJvm jvm;
    SyncQueue queue;
    EXPECT_NE(takeQueueAsStrings(&jvm.env, queue), nullptr);
    EXPECT_EQ(jvm.arrayLength, 0);
}

}  // namespace
