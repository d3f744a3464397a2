/*
 * Keeps one flag per message type: scheduleAnimation sets it, and execute walks a fixed order,
 * clearing each set flag before it plays the message through the drawer.
 */
#include "animations/SchedulerAnimation.h"

#include "animations/AnimationDrawer.h"
#include "config/GlobalResources.h"
#include "config/Resources.h"
#include "engine/audio/AudioEngine.h"

namespace {

GlobalResources::Resource textOf(AnimationType type) {
    switch (type) {
        case ANIMATION_FIRST_PERIOD:
            return GlobalResources::TEXT_FIRST_PERIOD;
        case ANIMATION_SECOND_PERIOD:
            return GlobalResources::TEXT_SECOND_PERIOD;
        case ANIMATION_HALF_TIME:
            return GlobalResources::TEXT_HALF_TIME;
        case ANIMATION_END_OF_PERIOD:
            return GlobalResources::TEXT_END_OF_PERIOD;
        case ANIMATION_EXTRA_TIME:
            break;
    }
    return GlobalResources::TEXT_EXTRA_TIME;
}

}  // namespace

void SchedulerAnimation::scheduleAnimation(AnimationType type) {
    const int index = static_cast<int>(type);
    // An enum can carry a value cast from any integer, which would otherwise index outside the
    // array.
    if (index < 0 || index >= static_cast<int>(pending.size())) return;
    pending[index] = true;
}

void SchedulerAnimation::execute(AnimationDrawer* drawer) {
    // Flags stay set here, so the messages play once a drawer is passed.
    if (!drawer) return;
    // With 3 and 2 both pending, end of period whistles first, then the half-time text replaces
    // its text at once and stays.
    static constexpr AnimationType ORDER[] = {ANIMATION_FIRST_PERIOD, ANIMATION_SECOND_PERIOD,
                                              ANIMATION_END_OF_PERIOD, ANIMATION_HALF_TIME,
                                              ANIMATION_EXTRA_TIME};
    for (AnimationType type : ORDER) {
        if (!pending[type]) continue;
        pending[type] = false;
        if (type != ANIMATION_HALF_TIME)
            engine::AudioEngine::getInstance()->playEffect(Resources::SOUND_WHISTLE, false, 1.0f, 0.0f, 1.0f);
        drawer->warningAnimation(GlobalResources::getResource(textOf(type)));
    }
}
