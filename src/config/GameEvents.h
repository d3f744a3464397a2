#pragma once
// Names of the custom events the host's control codes raise on the game thread (ready 1, opponent picture
// 20, pause 100, resume 101, restart 102, next training 103). Layers listen for them by name.
#include <string>

namespace GameEvents {

inline const std::string READY = "dispatchImReadyArrived";
inline const std::string OPPONENT_IMAGE_LOADED = "dispatchOpponentPictureLoaded";
inline const std::string PAUSE = "dispatchPauseGameEvent";
inline const std::string RESUME = "dispatchUnpauseGameEvent";
inline const std::string RESTART = "dispatchRestartGameEvent";
inline const std::string NEXT_TRAINING = "dispatchNextTrainingEvent";

}  // namespace GameEvents
