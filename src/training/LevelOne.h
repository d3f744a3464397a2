#pragma once
// Drill one: flick the piece from the home large box into the attacked large box in at most five
// flicks. Each flick that comes to rest fills the next slot; the medal goes by the time taken.
#include "training/TrainingGameLayerScene.h"

class LevelOne : public TrainingGameLayerScene {
  public:
    static engine::Scene* scene();
    bool init() override;
    /// Physics step; once the piece rests after a flick, the flick is judged.
    void update(float dt) override;
    void fillSnapshot(GameSnapshot& out) const override;

    /// Creates the piece in the home large box; no piece when its picture cannot be loaded.
    void initButton();
    /// The grey overlay over `area`.
    void drawInnerArea(const engine::Rect& area);

    FieldPiece* piece = nullptr;  ///< child; null when its picture failed
    engine::Rect targetRect;      ///< the attacked side's large box, screen points
};
