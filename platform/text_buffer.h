#ifndef TOLVAREN_PLATFORM_TEXT_BUFFER_H
#define TOLVAREN_PLATFORM_TEXT_BUFFER_H

#include <cstddef>
#include <string_view>

namespace Platform {

// The bytes of a whole file in one block of memory. Unlike a string it does
// not clear the memory it allocates: reading fills it. On Linux a large
// buffer asks for huge pages, so that filling it takes few page faults.
class TextBuffer {
 public:
  TextBuffer() = default;
  ~TextBuffer();
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  // Makes room for `capacity` bytes in all, keeping the bytes in use.
  // Throws std::bad_alloc when memory runs out.
  void Reserve(std::size_t capacity);
  // Sets how many bytes are in use; at most the capacity.
  void Resize(std::size_t size);

  char* data() { return data_; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  std::string_view view() const { return std::string_view(data_, size_); }

 private:
  void Release();

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool mapped_ = false;  // mapped for huge pages rather than from malloc
};

}  // namespace Platform

#endif
