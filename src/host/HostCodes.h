#pragma once
// The codes the core and its host exchange for the host's own use, apart from the peer commands
// (PeerProtocol) that the host relays between two devices.

namespace HostCodes {

/// Control codes: the host delivers them through the message entry and they act at once on the game
/// thread (a custom event, or the scene popped); every other code is queued as a peer command.
namespace Control {
constexpr int READY = 1;                     ///< the other device is ready: GameEvents::READY
constexpr int OPPONENT_PICTURE_LOADED = 20;  ///< the opponent's picture is on disk: OPPONENT_IMAGE_LOADED
constexpr int PAUSE = 100;                   ///< GameEvents::PAUSE
constexpr int RESUME = 101;                  ///< GameEvents::RESUME
constexpr int RESTART = 102;                 ///< GameEvents::RESTART
constexpr int NEXT_TRAINING = 103;           ///< GameEvents::NEXT_TRAINING
constexpr int POP_SCENE = 120;               ///< the game scene goes; the empty start scene shows again
}  // namespace Control

/// Notices: what the core tells its host with sendMessageToAndroid besides the peer commands.
namespace Notice {
constexpr int READY = 1;            ///< "": this device is ready (the connected match's start handshake)
constexpr int PLAY_STARTED = 10;    ///< "": a match's first period or a drill begins
constexpr int RESTART_DRILL = 102;  ///< "": the player asks to play the drill again
constexpr int SOUND_SWITCH = 1000;  ///< "true" or "false": the player turned all sound on or off
}  // namespace Notice

}  // namespace HostCodes
