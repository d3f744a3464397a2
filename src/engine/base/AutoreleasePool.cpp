#include "engine/base/AutoreleasePool.h"

#include <algorithm>

#include "engine/base/Ref.h"

namespace engine {

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object) {
    objects_.push_back(object);
}

void AutoreleasePool::clear() {
    // Objects autoreleased by the releases below land in objects_ again and wait for the next clear.
    if (clearing_) {
        // A clear() from inside a release: releasing_ is still being walked, so this one uses its own.
        std::vector<Ref*> releasing;
        releasing.swap(objects_);
        for (Ref* object : releasing) object->release();
        return;
    }
    clearing_ = true;
    releasing_.swap(objects_);
    for (Ref* object : releasing_) object->release();
    releasing_.clear();
    // The larger buffer collects the next frame's objects (it holds the few autoreleased just now):
    // otherwise the two would take turns and every other frame could have only the smaller one.
    if (releasing_.capacity() > objects_.capacity()) {
        releasing_.assign(objects_.begin(), objects_.end());
        releasing_.swap(objects_);
    }
    clearing_ = false;
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
