#pragma once
// A first-in first-out store for std::queue that keeps its storage when emptied: once it has held n
// items, holding up to n again allocates nothing (a std::deque frees and allocates blocks as items come
// and go). It starts with room for `Reserved` items.
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

template <typename T, std::size_t Reserved = 0>
class ReusedQueue {
  public:
    ReusedQueue() { items_.reserve(Reserved); }

    using value_type = T;
    using size_type = std::size_t;
    using reference = T&;
    using const_reference = const T&;

    bool empty() const { return head_ == items_.size(); }
    size_type size() const { return items_.size() - head_; }
    reference front() { return items_[head_]; }
    const_reference front() const { return items_[head_]; }
    reference back() { return items_.back(); }
    const_reference back() const { return items_.back(); }
    void push_back(const T& item) { items_.push_back(item); }
    void push_back(T&& item) { items_.push_back(std::move(item)); }
    template <typename... Args>
    reference emplace_back(Args&&... args) {
        return items_.emplace_back(std::forward<Args>(args)...);
    }
    /// Drops the oldest item; the last one out leaves the storage empty and ready for reuse.
    void pop_front() {
        if (++head_ == items_.size()) {
            items_.clear();
            head_ = 0;
        }
    }

  private:
    std::vector<T> items_;
    size_type head_ = 0;
};

}  // namespace engine
