/*
 * Builds scenes in two steps, construction then init(), and hands out only initialised,
 * autoreleased ones, so a caller that keeps one must retain it.
 */
#include "engine/node/Scene.h"

#include "engine/node/Director.h"

namespace engine {

Scene* Scene::create() {
    Scene* scene = new Scene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

Scene* Scene::createWithLayer(Node* layer) {
    if (!layer) return nullptr;
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    // The pool's later release is balanced by the retain in addChild(); if create() fails, that
    // release drops the layer.
    layer->autorelease();
    Scene* scene = create();
    if (!scene) return nullptr;
    scene->addChild(layer);
    return scene;
}

bool Scene::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ZERO);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace engine
