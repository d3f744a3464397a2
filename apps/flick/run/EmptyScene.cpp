/*
 * Paints one dark-green rectangle over the scene's content size, read once in init(); create()
 * runs init() and hands back an autoreleased scene, or null when init() fails.
 */
#include "run/EmptyScene.h"

#include "engine/render/DrawNode.h"

using namespace engine;

EmptyScene* EmptyScene::create() {
    auto* scene = new EmptyScene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool EmptyScene::init() {
    if (!Scene::init()) return false;
    DrawNode* grass = DrawNode::create();
    Size size = getContentSize();
    grass->drawSolidRect(Vec2::ZERO, Vec2(size.width, size.height), Color4F(0.05f, 0.32f, 0.12f, 1.0f));
    addChild(grass);
    return true;
}
