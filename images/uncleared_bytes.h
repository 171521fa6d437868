// Working room that is not cleared when it grows: for buffers whose every element is written
// before it is read, so that a large one costs no pass of zeros and no pages it never uses.
//
// Thread safety: none; one owner at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace orvo {

template <typename T>
class Uncleared {
  static_assert(std::is_trivially_default_constructible_v<T>);

 public:
  // Room for at least `size` elements (what they hold is undefined), kept until the next call
  // asks for more. Throws std::bad_alloc when it cannot grow; the room is empty then.
  T* atLeast(size_t size) {
    if (size > size_) {
      items_.reset();
      size_ = 0;
      items_.reset(new T[size]);
      size_ = size;
    }
    return items_.get();
  }
  // Lets the room go when it is larger than `bytes`.
  void releaseAbove(size_t bytes) {
    if (size_ * sizeof(T) > bytes) {
      items_.reset();
      size_ = 0;
    }
  }

 private:
  std::unique_ptr<T[]> items_;
  size_t size_ = 0;
};

using UnclearedBytes = Uncleared<unsigned char>;

}  // namespace orvo
