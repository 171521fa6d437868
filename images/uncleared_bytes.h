// Working bytes that are not cleared when they grow: for buffers whose every byte is written
// before it is read, so that a large one costs no pass of zeros and no pages it never uses.
//
// Thread safety: none; one owner at a time.
#pragma once

#include <cstddef>
#include <memory>

namespace orvo {

class UnclearedBytes {
 public:
  // Room for at least `size` bytes (what they hold is undefined), kept until the next call
  // asks for more. Throws std::bad_alloc when it cannot grow; the room is empty then.
  unsigned char* atLeast(size_t size) {
    if (size > size_) {
      bytes_.reset();
      size_ = 0;
      bytes_.reset(new unsigned char[size]);
      size_ = size;
    }
    return bytes_.get();
  }
  // Lets the room go when it is larger than `bytes`.
  void releaseAbove(size_t bytes) {
    if (size_ > bytes) {
      bytes_.reset();
      size_ = 0;
    }
  }

 private:
  std::unique_ptr<unsigned char[]> bytes_;
  size_t size_ = 0;
};

}  // namespace orvo
