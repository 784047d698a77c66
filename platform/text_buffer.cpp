#include "platform/text_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Platform {
namespace {

#if defined(__linux__) && defined(MADV_HUGEPAGE)
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// From this size on a buffer asks for huge pages: a file of a few megabytes
// then takes a few page faults instead of thousands.
constexpr std::size_t kHugePagesFrom = std::size_t{4} << 20;

// A block of `size` bytes (a multiple of kHugePage) on a kHugePage boundary,
// which the kernel may back with huge pages; null when mapping fails.
char* MapHugePageBlock(std::size_t size) {
  void* const mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned != start) ::munmap(mapped, aligned - start);
  if (const std::size_t tail = start + size + kHugePage - (aligned + size); tail != 0) {
    ::munmap(reinterpret_cast<void*>(aligned + size), tail);
  }
  // Only advice: without huge pages the block works all the same.
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<char*>(aligned);
}
#endif

}  // namespace

TextBuffer::~TextBuffer() { Release(); }

void TextBuffer::Reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  char* block = nullptr;
  bool mapped = false;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (capacity >= kHugePagesFrom) {
    capacity = (capacity + kHugePage - 1) & ~(kHugePage - 1);
    block = MapHugePageBlock(capacity);
    mapped = block != nullptr;
  }
#endif
  if (block == nullptr) block = static_cast<char*>(std::malloc(capacity));
  if (block == nullptr) throw std::bad_alloc();
  // A new block rather than realloc: only the bytes in use are copied.
  if (size_ > 0) std::memcpy(block, data_, size_);
  Release();
  data_ = block;
  capacity_ = capacity;
  mapped_ = mapped;
}

void TextBuffer::Resize(std::size_t size) { size_ = size <= capacity_ ? size : capacity_; }

void TextBuffer::Release() {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (mapped_) {
    ::munmap(data_, capacity_);
    return;
  }
#endif
  std::free(data_);
}

}  // namespace Platform
