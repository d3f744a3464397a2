/*
 * Keeps one reference to each named frame and hands out borrowed pointers, so a caller that keeps
 * a frame must retain it. A lookup that misses tries to build a frame from the name and stores it
 * through addSpriteFrame().
 */
#include "engine/cache/SpriteFrameCache.h"

#include "engine/render/SpriteFrame.h"

namespace engine {

namespace {
SpriteFrameCache* instance = nullptr;
}

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!instance) instance = new SpriteFrameCache();
    return instance;
}

void SpriteFrameCache::destroyInstance() {
    delete instance;
    instance = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() {
    removeSpriteFrames();
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retained before the old entry is released, so storing the same frame again under its name
    // cannot destroy it in between: a count of 1 goes to 2 and back to 1.
    frame->retain();
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second->release();
        it->second = frame;
    } else {
        frames_.emplace(name, frame);
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it != frames_.end()) return it->second;
    SpriteFrame* frame = SpriteFrame::create(name);
    if (frame) addSpriteFrame(frame, name);
    return frame;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    SpriteFrame* frame = it->second;
    frames_.erase(it);
    frame->release();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    if (frames_.empty()) return;
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 is the cache's own reference, so nobody else has retained the frame.
        if (it->second->getReferenceCount() == 1) {
            SpriteFrame* frame = it->second;
            it = frames_.erase(it);
            frame->release();
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    // The map is emptied before the releases, so that code run by a frame's destruction finds no
    // half-released entries.
    auto frames = std::move(frames_);
    frames_.clear();
    for (auto& entry : frames) entry.second->release();
}

}  // namespace engine
