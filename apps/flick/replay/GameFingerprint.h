#pragma once
// Checksums of what a game shows, for telling whether a replayed game went as the recorded one: the
// bodies of the physics world after a frame, and the game's whole state (the dump's fields) at the end.
#include <cstdint>

namespace GameFingerprint {

/// FNV-1a over the position (metres), angle and velocity of every body of the running game layer's
/// world, in the world's order; 0 when no game layer runs.
uint64_t bodies();
/// FNV-1a over the running scene's dump without what a replay legitimately changes (the scene stack's
/// depth under the game, the peer commands still waiting in the queue, the players' pictures).
uint64_t state();
/// The score the game shows (left, right): the match HUD's, a drill's goals and goals conceded, or 0, 0.
void score(int& left, int& right);

}  // namespace GameFingerprint
