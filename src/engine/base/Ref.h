#pragma once
// Intrusive reference counting for engine objects (nodes, actions, textures, listeners). A new object
// starts with one reference; `autorelease()` hands that reference to the current AutoreleasePool, which
// the Director drains once at the end of every frame. A parent retains its children, an action manager
// its actions, a cache its entries.
#include <cstdint>
#include <utility>

namespace engine {

class Ref {
  public:
    virtual ~Ref();

    /// Adds one reference.
    void retain();
    /// Drops one reference; deletes the object when none is left.
    void release();
    /// Schedules one release() at the end of the current frame. Returns this.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return referenceCount_; }

    /// Number of Ref objects alive in the process (diagnostics and leak tests).
    static int64_t getLiveObjectCount();

  protected:
    Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

  private:
    unsigned int referenceCount_ = 1;
};

/// A strong holder for a Ref: retains what it holds and releases it when it lets go.
template <typename T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    /// Retains `p` (which keeps any reference its creator holds).
    RefPtr(T* p) : ptr_(p) {
        if (ptr_) ptr_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.ptr_) {}
    RefPtr(RefPtr&& o) noexcept : ptr_(o.ptr_) { o.ptr_ = nullptr; }
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& o) {
        RefPtr tmp(o);
        std::swap(ptr_, tmp.ptr_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        std::swap(ptr_, o.ptr_);
        return *this;
    }
    RefPtr& operator=(T* p) {
        RefPtr tmp(p);
        std::swap(ptr_, tmp.ptr_);
        return *this;
    }

    void reset() {
        if (ptr_) {
            T* p = ptr_;
            ptr_ = nullptr;
            p->release();
        }
    }
    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    bool operator==(const T* p) const { return ptr_ == p; }
    bool operator!=(const T* p) const { return ptr_ != p; }

  private:
    T* ptr_ = nullptr;
};

}  // namespace engine
