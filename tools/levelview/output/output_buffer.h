// The one write path of levelview's standard output: records are appended
// to a large buffer, which goes out in one write when a record ends and the
// buffer is full, so a write never ends inside a record.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_BUFFER_H
#define TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_BUFFER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tools/levelview/output/number_text.h"

namespace Levelview {

class OutputBuffer {
 public:
  // Writes to the descriptor `fd`, which stays open.
  explicit OutputBuffer(int fd);
  // Keeps what is appended in memory, to be read with Text: Flush writes
  // nothing and keeps it.
  OutputBuffer() : OutputBuffer(kInMemory) {}
  ~OutputBuffer();
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  void Append(std::string_view text) {
    if (text.size() > capacity_ - size_) Grow(text.size());
    std::memcpy(data_ + size_, text.data(), text.size());
    size_ += text.size();
  }
  void Append(char c) {
    if (size_ == capacity_) Grow(1);
    data_[size_++] = c;
  }
  void AppendInteger(std::int64_t value);
  // Room an integer takes at most.
  static constexpr std::size_t kIntegerMax = 20;
  // The shortest text that reads back as the same double (number_text.h).
  void AppendNumber(double value);

  // Room for `count` more bytes, written by the caller and committed with
  // Commit.
  char* Reserve(std::size_t count) {
    if (count > capacity_ - size_) Grow(count);
    return data_ + size_;
  }
  void Commit(char* end) { size_ = static_cast<std::size_t>(end - data_); }

  // Writes into room taken with Reserve, without a check per piece: the
  // hot path of a record whose longest form is known.
  class Cursor {
   public:
    explicit Cursor(char* at) : at_(at) {}
    template <std::size_t N>
    void Literal(const char (&text)[N]) {
      std::memcpy(at_, text, N - 1);
      at_ += N - 1;
    }
    void Text(std::string_view text) {
      std::memcpy(at_, text.data(), text.size());
      at_ += text.size();
    }
    // A text with kShortRoom bytes to read from whenever it is no longer
    // than that (a value's or a record's text, value_text.h and level_data.h), copied as one
    // piece of that size: the reservation must leave kShortRoom bytes of
    // room after the text, which what follows it writes over.
    static constexpr std::size_t kShortRoom = 24;
    void ShortText(std::string_view text) {
      if (text.size() <= kShortRoom) {
        std::memcpy(at_, text.data(), kShortRoom);
        at_ += text.size();
      } else {
        Text(text);
      }
    }
    void Char(char c) { *at_++ = c; }
    // Defined here, so that a cursor kept in a register stays there.
    void Integer(std::int64_t value) { at_ = WriteIntegerText(at_, value); }
    void Number(double value) { at_ = WriteNumberText(at_, value); }
    // Metres with four decimals (number_text.h).
    void Metres(double metres) { at_ = WriteMetresText(at_, metres); }
    char* End() const { return at_; }

   private:
    char* at_;
  };

  // Ends a record: writes the buffer out once it holds a block's worth.
  void EndRecord() {
    if (size_ >= kBlock) Flush();
  }
  // Writes out everything appended; false (and Error() set) when the
  // output cannot be written, after which output is dropped.
  bool Flush();
  // 0, or the errno of the first failed write.
  int Error() const { return error_; }

  // What was appended and not written out.
  std::string_view Text() const { return {data_, size_}; }
  // Drops what was appended and not written out.
  void Clear() { size_ = 0; }

 private:
  static constexpr std::size_t kBlock = std::size_t{256} * 1024;
  static constexpr int kInMemory = -1;  // the descriptor of a buffer in memory
  void Grow(std::size_t more);

  int fd_;
  char* data_;
  std::size_t size_ = 0;
  std::size_t capacity_;
  int error_ = 0;
};

}  // namespace Levelview

#endif
