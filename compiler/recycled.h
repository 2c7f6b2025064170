// A list whose entries are used again after it is cleared: an entry keeps the room its strings
// and vectors took, so a list filled and cleared for every line of a source allocates only
// while it grows.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace ktbc {

template <typename T>
class Recycled {
  public:
    // The next entry, as its last use left it: the caller sets every field.
    T& add() {
        if (size_ == items_.size()) items_.emplace_back();
        return items_[size_++];
    }
    std::span<T> items() { return {items_.data(), size_}; }
    std::span<const T> items() const { return {items_.data(), size_}; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }

  private:
    std::vector<T> items_;
    size_t size_ = 0;
};

}  // namespace ktbc
