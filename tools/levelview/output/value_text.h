// The texts of a record's numbers, as the writers make them: a value's
// shortest text and a line's or block's number.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_VALUE_TEXT_H
#define TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_VALUE_TEXT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "tools/levelview/output/number_text.h"

namespace Levelview {

// A value's shortest text (WriteNumberText) or an integer's, in room of
// its own.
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

// The text of `value`, made in `room`: empty when there is no value, but
// with the room to copy nothing from.
inline std::string_view TextOf(const std::optional<double>& value, ValueText& room) {
  room.size = 0;
  if (value) room.Set(*value);
  return room.View();
}

}  // namespace Levelview

#endif
