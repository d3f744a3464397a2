/*
 * Builds the pieces of a two-device match and replays flicks that arrive as direction, force and
 * multiplier. A replay checks the numbers first, then plays the sound, updates the counters and
 * pushes the body, so a rejected flick leaves no trace.
 */
#include "pieces/BluetoothButtonSprite.h"

#include <cmath>

#include "config/Resources.h"
#include "engine/audio/AudioEngine.h"
#include "field/Field.h"
#include "rules/Turns.h"
#include "scenes/MatchLayer.h"

BluetoothButtonSprite* BluetoothButtonSprite::spriteWithImage(const std::string& path, int coat,
                                                              SoccerTeam* owner, Field* field) {
    auto* piece = new BluetoothButtonSprite(field, coat);
    if (!piece->init() || !piece->setTexture(path) || piece->getContentSize().height <= 0.0f) {
        piece->release();
        return nullptr;
    }
    piece->team = owner;
    piece->setScale(field->pieceDiameter / piece->getContentSize().height);
    piece->autorelease();
    return piece;
}

void BluetoothButtonSprite::applyImpulseButton(const b2Vec2& impulseDirection, float impulseForce,
                                               float multiplier) {
    // Values from the other device: a non-finite one would poison the body, so the flick is dropped.
    if (!std::isfinite(impulseDirection.x) || !std::isfinite(impulseDirection.y) ||
        !std::isfinite(impulseForce) || !std::isfinite(multiplier))
        return;
    engine::AudioEngine::getInstance()->playEffect(Resources::SOUND_FIELD_PIECE_RELEASE, false, 1.0f, 0.0f,
                                                   1.0f);
    MatchLayer* match = team ? team->layer : nullptr;
    // A flick without a match still counts as a touch; one made after either team was preparing
    // its keeper does not, though it still counts as a move.
    if (!match || (!Turns::wasPreparingKeeperConnected(match->team1) &&
                   !Turns::wasPreparingKeeperConnected(match->team2)))
        touches += 1;
    if (team) team->moves += 1;
    if (body && body->GetType() == b2_dynamicBody) {
        const float strength = impulseForce * multiplier;
        // Direction (1, 0), force 2 and multiplier 3 give the impulse (-6, 0). Acting at the
        // centre of mass it adds no spin, and the final true wakes a sleeping body, which would
        // otherwise ignore it.
        body->ApplyLinearImpulse(b2Vec2(-strength * impulseDirection.x, -strength * impulseDirection.y),
                                 body->GetWorldCenter(), true);
    }
    if (match && Turns::isPlayingConnected(team)) match->clearCollisions();
}
