#include "platform/text_buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Platform {

TextBuffer::~TextBuffer() { std::free(data_); }

void TextBuffer::Reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  // A new block rather than realloc: only the bytes in use are copied.
  char* block = static_cast<char*>(std::malloc(capacity));
  if (block == nullptr) throw std::bad_alloc();
  if (size_ > 0) std::memcpy(block, data_, size_);
  std::free(data_);
  data_ = block;
  capacity_ = capacity;
}

void TextBuffer::Resize(std::size_t size) { size_ = size <= capacity_ ? size : capacity_; }

}  // namespace Platform
