// Small routines with which the record handlers read fixed-column fields.
// They work on views of the line and never allocate.
#ifndef TOLVAREN_READER_FIELD_HELPERS_H
#define TOLVAREN_READER_FIELD_HELPERS_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "reader/eight_bytes.h"

namespace Reader {

// The field of `count` characters at `start`. A line shorter than `count`,
// or one that ends before `start`, gives the empty field; a line that ends
// inside the field gives the part that is present.
inline std::string_view SliceField(std::string_view line, std::size_t start, std::size_t count) {
  if (line.size() < count || line.size() < start + 1) return {};
  return line.substr(start, count);
}

// The text without leading and trailing spaces (code 32 only; tabs stay).
// A text made only of spaces gives the empty text.
inline std::string_view TrimSpaces(std::string_view text) {
  using namespace EightBytes;
  const char* first = text.data();
  const char* last = first + text.size();
  while (first != last && *first == ' ') ++first;
  // Labels are mostly padding: the trailing spaces go eight at a time, and
  // the last word tells at once where its last non-space is.
  while (last - first >= 8) {
    const std::uint64_t word = Load(last - 8) ^ Repeat(' ');
    if (word != 0)
      return std::string_view(first, static_cast<std::size_t>(last - 8 - first) + LastMarked(NonZeroBytes(word)) + 1);
    last -= 8;
  }
  while (last != first && last[-1] == ' ') --last;
  return std::string_view(first, static_cast<std::size_t>(last - first));
}

// A decimal number that may use a point or a comma as its decimal mark, read
// the way the C library's atof reads it in the "C" locale: leading blanks
// skipped, conversion up to the first character that does not fit, INF, NAN
// and hexadecimal forms accepted, and 0.0 when there is no number at all.
double ParseDecimal(std::string_view text);

// An integer read the way the C library's atoi reads it: leading blanks
// skipped, one optional sign, decimal digits up to the first other
// character; no digits give 0.
std::int32_t ParseInteger(std::string_view text);

}  // namespace Reader

#endif
