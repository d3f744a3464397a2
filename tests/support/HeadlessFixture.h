#pragma once
// The shared test harness: a fresh headless director (software rendering into memory, fixed 1/30 s
// frames on the manual clock) for each test, with helpers to run a scene, step frames, inject touches
// and keys (screen points, origin bottom-left, y up), read pixels and write screenshots.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/base/Types.h"

namespace engine {
class HeadlessBackend;
class Scene;
enum class KeyCode;
}  // namespace engine

class HeadlessFixture : public ::testing::Test {
  protected:
    /// Window size in points for the next SetUp (default 1280x720); set it in the derived constructor.
    engine::Size windowSize{1280, 720};

    void SetUp() override;
    void TearDown() override;

    /// The headless backend of the running director.
    engine::HeadlessBackend& backend() const;
    /// Runs `scene` (the stack must be empty) and steps one frame so that it has entered.
    void runScene(engine::Scene* scene);
    /// Runs `frames` frames.
    void step(int frames = 1);
    /// Runs frames until `seconds` of game time have passed (rounded up to whole frames).
    void stepSeconds(float seconds);

    /// Queue a touch phase; it is delivered at the start of the next step.
    void touchDown(float x, float y);
    void touchMove(float x, float y);
    void touchUp(float x, float y);
    void touchCancel();
    /// Down at `from`, one move to `to` and up at `to`, each in its own frame.
    void drag(const engine::Vec2& from, const engine::Vec2& to);
    /// Down and up at the same place, each in its own frame.
    void tap(float x, float y);
    void key(engine::KeyCode key);

    /// The manual clock, in milliseconds.
    int64_t clockMillis() const;
    /// Pixel of the last drawn frame at (x, y) points from the bottom-left.
    engine::Color4B pixel(int x, int y) const;
    /// Writes the last frame as PNG under the test's temporary directory; returns the path.
    std::string screenshot(const std::string& name) const;
    /// A directory for files a test writes (created on demand, removed at TearDown).
    const std::string& tempDir() const;

    /// Path to the DejaVu Sans font installed with the system.
    static const char* testFont() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

  private:
    mutable std::string tempDir_;
};

/// True when the colours differ by at most `tolerance` in every channel.
bool colorNear(const engine::Color4B& a, const engine::Color4B& b, int tolerance = 8);
/// gtest printing of colours.
namespace engine {
void PrintTo(const Color4B& color, std::ostream* os);
}
