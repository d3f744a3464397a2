/*
 * Gives a test its own director and drives it by hand, frame by frame. SetUp replaces the director
 * singleton and installs an in-memory backend; the touch and key helpers feed that backend, and
 * the step helpers run the frames that consume the input. The director and the audio play log
 * outlive a single test, so SetUp and TearDown both reset them.
 */
#include "HeadlessFixture.h"

#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/input/EventKeyboard.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/HeadlessBackend.h"

using namespace engine;

void HeadlessFixture::SetUp() {
    Director::destroyInstance();
    Director* director = Director::getInstance();
    ASSERT_TRUE(director->setBackend(std::make_unique<HeadlessBackend>(windowSize)))
        << director->getLastError();
    director->setAnimationInterval(1.0f / 30.0f);
    AudioEngine::getInstance()->clearPlayLog();
}

void HeadlessFixture::TearDown() {
    Director::destroyInstance();
    AudioEngine::getInstance()->clearPlayLog();
    if (!tempDir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(tempDir_, ignored);
    }
}

HeadlessBackend& HeadlessFixture::backend() const {
    // The cast is unchecked: it holds because SetUp installed a HeadlessBackend, so call this only
    // after SetUp.
    return *static_cast<HeadlessBackend*>(Director::getInstance()->getBackend());
}

void HeadlessFixture::runScene(Scene* scene) {
    Director::getInstance()->runWithScene(scene);
    step(1);
}

void HeadlessFixture::step(int frames) {
    for (int i = 0; i < frames; ++i) Director::getInstance()->stepFrame();
}

void HeadlessFixture::stepSeconds(float seconds) {
    float interval = Director::getInstance()->getAnimationInterval();
    // Taking off 1e-4 keeps rounding noise from costing a frame: 0.1 s at 1/30 s may divide to
    // 3.0000002 and still gives 3 frames, while 0.11 s gives 3.3 and so 4.
    step(int(std::ceil(seconds / interval - 1e-4f)));
}

void HeadlessFixture::touchDown(float x, float y) {
    backend().injectTouchDown(x, y);
}
void HeadlessFixture::touchMove(float x, float y) {
    backend().injectTouchMove(x, y);
}
void HeadlessFixture::touchUp(float x, float y) {
    backend().injectTouchUp(x, y);
}
void HeadlessFixture::touchCancel() {
    backend().injectTouchCancel();
}
void HeadlessFixture::key(KeyCode code) {
    backend().injectKey(code);
}

void HeadlessFixture::drag(const Vec2& from, const Vec2& to) {
    touchDown(from.x, from.y);
    step();
    touchMove(to.x, to.y);
    step();
    touchUp(to.x, to.y);
    step();
}

void HeadlessFixture::tap(float x, float y) {
    touchDown(x, y);
    step();
    touchUp(x, y);
    step();
}

int64_t HeadlessFixture::clockMillis() const {
    return Clock::nowMillis();
}

Color4B HeadlessFixture::pixel(int x, int y) const {
    return backend().readPixel(x, y);
}

const std::string& HeadlessFixture::tempDir() const {
    if (tempDir_.empty()) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("flick_") + (info ? info->test_suite_name() : "test") + "_" +
                           (info ? info->name() : "") + "_" + std::to_string(::getpid());
        // Parameterised tests have slashes in their names, which would otherwise become nested
        // directories.
        for (char& c : name)
            if (c == '/') c = '_';
        tempDir_ = (std::filesystem::path(FLICK_TEST_OUTPUT_DIR) / name).string();
        std::filesystem::create_directories(tempDir_);
    }
    return tempDir_;
}

std::string HeadlessFixture::screenshot(const std::string& name) const {
    std::string path = tempDir() + "/" + name;
    EXPECT_TRUE(Director::getInstance()->saveScreenshot(path)) << "could not write " << path;
    return path;
}

// Bounds are inclusive and alpha counts too: with tolerance 8, channels 100 and 108 match, 100 and
// 109 do not.
bool colorNear(const Color4B& a, const Color4B& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

namespace engine {
// Sits in the colour's own namespace so that gtest finds it by argument-dependent lookup.
void PrintTo(const Color4B& c, std::ostream* os) {
    *os << "rgba(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
}  // namespace engine
