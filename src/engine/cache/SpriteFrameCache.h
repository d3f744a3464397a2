#pragma once
// Named sprite frames shared by sprites. removeUnusedSpriteFrames() drops frames nothing else refers
// to; it costs one pass over the cached frames and nothing when the cache is empty, so it can run every
// frame.
#include <string>
#include <unordered_map>

namespace engine {

class SpriteFrame;

class SpriteFrameCache {
  public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    /// Stores (retains) `frame` under `name`, replacing an older one.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    /// The frame called `name`; when none is cached and `name` is a loadable picture path, a frame of
    /// the whole picture is created and cached. Null otherwise.
    SpriteFrame* getSpriteFrameByName(const std::string& name);
    void removeSpriteFrameByName(const std::string& name);
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    size_t size() const { return frames_.size(); }

  private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();
    std::unordered_map<std::string, SpriteFrame*> frames_;  // retained
};

}  // namespace engine
