/*
 * Runs a bare pitch scene, stepping the physics world each frame unless paused.
 */
#include "scenes/PitchLayer.h"

#include "engine/node/Scene.h"

engine::Scene* PitchLayer::scene() {
    return engine::Scene::createWithLayer(new PitchLayer());
}

bool PitchLayer::init() {
    if (!BaseLayer::init()) return false;
    scheduleUpdate();
    return true;
}

void PitchLayer::update(float dt) {
    if (paused) return;
    world->Step(dt, 5, 5);
}

bool PitchLayer::isGameSleeping() {
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        // Static bodies are skipped, so a world holding nothing else counts as asleep.
        if (body->GetType() != b2_staticBody && body->IsAwake()) return false;
    }
    return true;
}
