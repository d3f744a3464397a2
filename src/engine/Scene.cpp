/*
 * Sizes a root node to the window in init() and hands it out autoreleased; if init() fails, the
 * scene is deleted and create() returns null.
 */
#include "engine/Scene.h"

#include "engine/Director.h"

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

bool Scene::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ZERO);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace engine
