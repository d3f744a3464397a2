#include "scenes/PitchLayer.h"

#include "engine/Scene.h"

engine::Scene* PitchLayer::scene() {
    auto* layer = new PitchLayer();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    scene->addChild(layer);
    return scene;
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
        if (body->GetType() != b2_staticBody && body->IsAwake()) return false;
    }
    return true;
}
