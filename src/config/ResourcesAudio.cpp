// Kept apart from the paths so that code which only builds file names does not pull in the audio engine.
#include "config/Resources.h"
#include "engine/audio/AudioEngine.h"

namespace Resources {

void preloadSounds() {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->preloadEffect(SOUND_FIELD_PIECE_RELEASE);
    audio->preloadEffect(SOUND_FIELD_PIECE_HIT);
    audio->preloadEffect(SOUND_WHISTLE);
    audio->preloadEffect(SOUND_GOAL);
    audio->preloadEffect(SOUND_OWN_GOAL);
    // Every other effect too, so that none is first read from its file in the frame that plays it.
    audio->preloadEffect(SOUND_WHISTLE_END_GAME);
    audio->preloadEffect(SOUND_BALL_KICK_1);
    audio->preloadEffect(SOUND_BALL_KICK_2);
    audio->preloadEffect(SOUND_BALL_KICK_3);
    audio->preloadEffect(SOUND_BALL_HIT_GOAL_1);
    audio->preloadEffect(SOUND_BALL_HIT_GOAL_2);
    audio->preloadBackgroundMusic(SOUND_BACKGROUND_MUSIC);
}

}  // namespace Resources
