// A sight's kind as the outputs name it.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_KIND_NAME_H
#define TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_KIND_NAME_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tools/levelview/output/output_buffer.h"

namespace Levelview {

// "back", "fore", "intermediate", "fixed", "none" when no kind was set; an
// empty view for a kind outside the four. The name's data has
// kKindNameRoom bytes to read, so that a writer can copy it in one piece.
constexpr std::size_t kKindNameRoom = 24;
inline std::string_view KnownKindName(const std::optional<std::int32_t>& kind) {
  static constexpr char kNames[][kKindNameRoom] = {"none", "back", "fore", "intermediate", "fixed"};
  static constexpr std::uint8_t kSizes[] = {4, 4, 4, 12, 5};
  const int known = !kind ? 0 : (*kind >= 1 && *kind <= 4 ? *kind : -1);
  if (known < 0) return {};
  return {kNames[known], kSizes[known]};
}

// KnownKindName, or the number of a kind outside the four.
inline std::string KindName(const std::optional<std::int32_t>& kind) {
  const std::string_view known = KnownKindName(kind);
  return known.empty() ? std::to_string(*kind) : std::string(known);
}

// Writes a kind's name (KnownKindName), or the number of a kind outside the
// four; inlined into the JSON and CSV writers, whose cursor stays in a
// register.
inline void PutKind(OutputBuffer::Cursor& at, const std::optional<std::int32_t>& kind) {
  static_assert(kKindNameRoom >= OutputBuffer::Cursor::kShortRoom, "a kind's name has the room to copy");
  const std::string_view known = KnownKindName(kind);
  if (known.empty()) {
    at.Integer(*kind);
  } else {
    at.ShortText(known);
  }
}

}  // namespace Levelview

#endif
