#pragma once
// The field piece of a match between two devices: a FieldPiece that can also replay, exactly, a flick
// received from the other device.
#include "pieces/FieldPiece.h"

class BluetoothButtonSprite : public FieldPiece {
  public:
    BluetoothButtonSprite(Field* field, int coatId) : FieldPiece(field, coatId) {}

    /// Constructs, loads the disc picture and sets the team; null when the picture cannot be loaded.
    static BluetoothButtonSprite* spriteWithImage(const std::string& path, int coatId, SoccerTeam* team,
                                                  Field* field);

    /// Replays a remote flick: the impulse −(impulseForce × multiplier) × impulseDirection, as the other
    /// device gave it.
    void applyImpulseButton(const b2Vec2& impulseDirection, float impulseForce, float multiplier);
};
