#pragma once
// Collects objects whose creator gave up its reference with autorelease(); clear() releases each once.
// The Director drains the pool at the end of every frame, so a node created and not added anywhere is
// freed then. Objects autoreleased during clear() wait for the next clear().
#include <cstddef>
#include <vector>

namespace engine {

class Ref;

class AutoreleasePool {
  public:
    /// The process-wide pool.
    static AutoreleasePool& getInstance();

    void addObject(Ref* object);
    /// Releases every object added before this call, once per addObject.
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

  private:
    std::vector<Ref*> objects_;
    // The objects being released by clear(); the two vectors trade buffers and objects_ is left with
    // the larger, so that neither gives up its room and a frame that autoreleases no more objects than
    // an earlier one allocates nothing.
    std::vector<Ref*> releasing_;
    bool clearing_ = false;
};

}  // namespace engine
