// The texts of a record's numbers, made once where the record is made: a
// value's shortest text and a line's or block's number.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_VALUE_TEXT_H
#define TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_VALUE_TEXT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "tools/levelview/output/number_text.h"

namespace Levelview {

// A value's shortest text (WriteNumberText), made once where the point is
// made, on the importing thread: the writers copy it, and the writing
// thread, the busier of the two, formats no sight value itself.
struct ValueText {
  static constexpr std::size_t kMost = 24;  // WriteNumberText's longest text
  char text[kMost] = {};
  std::uint8_t size = 0;  // 0: no text made

  void Set(double value) {
    char room[kNumberTextMax] = {};
    size = static_cast<std::uint8_t>(WriteNumberText(room, value) - room);
    std::memcpy(text, room, size);
  }
  void SetInteger(std::int64_t value) {
    static_assert(kMost >= 20, "WriteIntegerText writes up to 20 characters");
    size = static_cast<std::uint8_t>(WriteIntegerText(text, value) - text);
  }
  std::string_view View() const { return {text, size}; }
};

// The text of a number that stays the same from one record to the next (a
// run's number, a block's), made again only when the number changes.
class KeptIntegerText {
 public:
  std::string_view Of(std::int64_t value) {
    if (!made_ || value != value_) {
      text_.SetInteger(value);
      value_ = value;
      made_ = true;
    }
    return text_.View();
  }

 private:
  bool made_ = false;
  std::int64_t value_ = 0;
  ValueText text_;
};

// The text of `value`: the one made with it, or made here for a record
// whose maker made none. Empty when there is no value.
inline std::string_view TextOf(const std::optional<double>& value, const ValueText& made, ValueText& scratch) {
  if (!value) return {made.text, 0};  // empty, but a place to copy nothing from
  if (made.size > 0) return made.View();
  scratch.Set(*value);
  return scratch.View();
}

// The text of a record's `line`: `made`, the one made with the record, or
// made here for a record whose maker made none.
inline std::string_view LineTextOf(std::int32_t line, const ValueText& made, ValueText& scratch) {
  if (made.size > 0) return made.View();
  scratch.SetInteger(line);
  return scratch.View();
}

}  // namespace Levelview

#endif
