#pragma once
// A headless pass-and-play match for the benchmarks: a host with a fixed settings record, a fixed seed
// and kick-off, and a plain player who flicks a disc of the side to play at the ball whenever everything
// rests (and takes foul kicks and shots with the kicker). Frames can be run whole, without drawing, or
// drawn alone, so that each part of a frame can be timed by itself.
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "host/HostBridge.h"

class GameApplication;
class PassAndPlayLayer;

namespace benchsupport {

/// Frame interval of the match, seconds.
constexpr float DT = 1.0f / 30.0f;

/// A flick the player made: the piece (team 1 or 2, index 0 to 2), the frame after whose update the
/// impulse acted, and the impulse itself (kg m/s).
struct RecordedImpulse {
    int frame = 0;
    int player = 1;
    int index = 0;
    b2Vec2 impulse{0.0f, 0.0f};
};

/// The host of the benchmark match: hands out the record, counts the calls the game makes.
class BenchHost : public HostBridge {
  public:
    explicit BenchHost(int periodSeconds) : periodSeconds_(periodSeconds) {}
    std::unique_ptr<GameProperties> loadGameProperties() override;
    void sendMessage(int, const std::string&) override { ++messages; }
    void keyBackClicked() override { ++backKeys; }
    void showStatistics(const std::array<int, 12>&, bool) override { ++statistics; }
    void showDescription(int) override {}
    void showResult(int, bool) override {}
    void achievementsPersistency(int, int, int) override {}

    int messages = 0;
    int backKeys = 0;
    int statistics = 0;

  private:
    int periodSeconds_;
};

class BenchMatch {
  public:
    /// Opens a headless director of `size` (1280x720 by default) and runs a match with periods of
    /// `periodSeconds`, until the first period has begun.
    explicit BenchMatch(int periodSeconds = 600, uint64_t seed = 7,
                        engine::Size size = engine::Size(1280, 720));
    ~BenchMatch();
    BenchMatch(const BenchMatch&) = delete;
    BenchMatch& operator=(const BenchMatch&) = delete;

    /// One whole frame (input, update, drawing), with the player's input queued before it.
    void frame();
    /// One frame without drawing: the director's own frame (clock, input, scheduler with the match frame
    /// loop and the match flow, actions, autorelease drain) with its drawing turned off.
    void frameWithoutDrawing();
    /// Draws the current state of the running scene into the offscreen surface.
    void draw();
    /// Queues the player's input for the next frame (called by frame() and before frameWithoutDrawing
    /// by callers that want play).
    void play();

    PassAndPlayLayer* layer() const { return layer_; }
    b2World* world() const;
    /// Frames run since the match started.
    int frames() const { return frames_; }
    /// Flicks released so far, with the impulse each gave.
    const std::vector<RecordedImpulse>& impulses() const { return impulses_; }
    /// The last play() queued a touch phase for the next frame.
    bool touchPending() const { return touchPending_; }
    /// A short text of the current machine states: layer, team 1, team 2, ball.
    std::string stateKey() const;

  private:
    void recordFlick();

    BenchHost host_;
    std::unique_ptr<GameApplication> application_;
    PassAndPlayLayer* layer_ = nullptr;
    int frames_ = 0;
    int nextPiece_ = 0;
    // The gesture in progress: points still to send, one a frame; the last is the release.
    std::vector<engine::Vec2> gesture_;
    size_t gestureStep_ = 0;
    int flickPlayer_ = 0;
    int flickIndex_ = 0;
    float flickMultiplier_ = 1.0f;
    int restFrames_ = 0;
    bool touchPending_ = false;
    std::vector<RecordedImpulse> impulses_;
};

/// A world holding copies of every body and fixture of `source` (type, place, angle, damping, bullet,
/// awake and sleep flags; shapes, density, friction, restitution, filters), with no contact listener and
/// no user data. `bodies` gets the copies of the pieces in the order team 1 index 0..2, team 2 index 0..2.
std::unique_ptr<b2World> copyWorld(PassAndPlayLayer* layer, std::vector<b2Body*>& pieceBodies,
                                   std::vector<b2Body*>* allBodies = nullptr);

}  // namespace benchsupport
