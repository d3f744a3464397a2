#pragma once
// Hand-over of period messages from the match-flow states to the frame loop: a state asks for a message
// and the next frame update plays it through the layer's AnimationDrawer.
#include <array>

class AnimationDrawer;

/// The period messages. ANIMATION_EXTRA_TIME exists but nothing asks for it.
enum AnimationType {
    ANIMATION_FIRST_PERIOD = 0,
    ANIMATION_SECOND_PERIOD = 1,
    ANIMATION_HALF_TIME = 2,
    ANIMATION_END_OF_PERIOD = 3,
    ANIMATION_EXTRA_TIME = 4,
};

class SchedulerAnimation {
  public:
    SchedulerAnimation() = default;
    virtual ~SchedulerAnimation() = default;

    /// Marks the type pending; values outside 0 … 4 are ignored. Asking twice before a frame gives one.
    void scheduleAnimation(AnimationType type);
    /// Plays every pending message in the order 0, 1, 3, 2, 4 (whistle except for half time) and clears
    /// it; nothing with a null drawer.
    void execute(AnimationDrawer* drawer);

    std::array<bool, 5> pending{};  ///< by AnimationType
};
