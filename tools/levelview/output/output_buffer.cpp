/*
 * Collects output in one heap block that doubles when an append does not fit, and empties it
 * through Flush, where the first write error sticks.
 */
#include "tools/levelview/output/output_buffer.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <new>

#include "tools/levelview/output/number_text.h"
#include "tools/levelview/output/write_descriptor.h"

namespace Levelview {

// Two blocks, because EndRecord flushes from one block on: a record of up to a block then fits
// without Grow.
OutputBuffer::OutputBuffer(int fd)
    : fd_(fd), data_(static_cast<char*>(std::malloc(kBlock * 2))), capacity_(kBlock * 2) {
  if (data_ == nullptr) throw std::bad_alloc();
}

OutputBuffer::~OutputBuffer() { std::free(data_); }

void OutputBuffer::AppendInteger(std::int64_t value) { Commit(WriteIntegerText(Reserve(kIntegerMax), value)); }

void OutputBuffer::AppendNumber(double value) {
  char* out = Reserve(kNumberTextMax);
  Commit(WriteNumberText(out, value));
}

bool OutputBuffer::Flush() {
  if (fd_ == kInMemory) return true;
  std::size_t written = 0;
  while (written < size_ && error_ == 0) {
    const long count = WriteDescriptor(fd_, data_ + written, size_ - written);
    if (count >= 0) {
      written += static_cast<std::size_t>(count);
    } else if (errno != EINTR) {
      error_ = errno;
    }
  }
  // After a failure this drops the unwritten rest; error_ stays set, so later calls write nothing
  // and return false.
  size_ = 0;
  return error_ == 0;
}

void OutputBuffer::Grow(std::size_t more) {
  // Only a record longer than a block gets here with a full buffer.
  std::size_t capacity = capacity_;
  while (capacity - size_ < more) capacity *= 2;
  // A failed realloc leaves the old block valid, so data_ changes only after the check.
  char* data = static_cast<char*>(std::realloc(data_, capacity));
  if (data == nullptr) throw std::bad_alloc();
  data_ = data;
  capacity_ = capacity;
}

}  // namespace Levelview
