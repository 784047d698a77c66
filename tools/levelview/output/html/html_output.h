// The HTML report's pieces appended straight to the output, with no string
// made on the way: markup as it is, texts escaped (WriteHtmlEscaped), counts,
// and measures to the same bytes as measure_text.h writes them.
//
//   html << "<h2>" << Escaped{name} << "</h2>";
//   html.Append("<td class=\"n\">", Metres{height}, "</td><td>", Escaped{name}, "</td>");
//
// Append takes room for all its pieces at once and then writes them one
// after the other: the form for the pieces of a table row.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_HTML_OUTPUT_H
#define TOLVAREN_TOOLS_LEVELVIEW_HTML_OUTPUT_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "tools/levelview/output/number_text.h"
#include "tools/levelview/output/output_buffer.h"

namespace Levelview {

// The most bytes one byte of text becomes ("&quot;").
constexpr std::size_t kHtmlEscapedMostPerByte = 6;

// Writes `utf8` with &, <, >, " and ' as character references, and control
// characters other than tab and line feed (which HTML does not allow) as
// U+FFFD. Returns the end of what it wrote; `out` has room for
// kHtmlEscapedMostPerByte bytes per byte of `utf8`.
char* WriteHtmlEscaped(char* out, std::string_view utf8);

// `utf8` escaped as WriteHtmlEscaped writes it.
std::string HtmlEscaped(std::string_view utf8);

// A text from a level file or the command line, escaped as it goes out.
struct Escaped {
  std::string_view utf8;
};
// Markup, or a text that needs no escaping, that is not a literal.
struct Markup {
  std::string_view text;
};
// `value` with `decimals` (0 to 4) digits after the point, as DecimalText.
struct Decimal {
  double value;
  int decimals;
};
// As MetresText.
struct Metres {
  double metres;
};
// As MillimetresText.
struct Millimetres {
  double metres;
};
// As MillimetresText, with a plus before a value that is neither negative
// nor "0.0": "+2.1", "-0.7", "0.0".
struct SignedMillimetres {
  double metres;
};

// Each piece has the most bytes it writes, PieceMost, and PutPiece, which
// writes it into room for that many and returns the end of what it wrote.

// The longest text of a measure: a double's fixed form has at most 309
// digits before the point and here at most 4 after it, a sign, and a plus
// for SignedMillimetres.
constexpr std::size_t kMeasureTextMost = 320;

// A literal: markup, as it is.
template <std::size_t N>
constexpr std::size_t PieceMost(const char (&/*markup*/)[N]) {
  return N - 1;
}
template <std::size_t N>
char* PutPiece(char* at, const char (&markup)[N]) {
  std::memcpy(at, markup, N - 1);
  return at + N - 1;
}

inline std::size_t PieceMost(Markup markup) { return markup.text.size(); }
inline char* PutPiece(char* at, Markup markup) {
  if (!markup.text.empty()) std::memcpy(at, markup.text.data(), markup.text.size());
  return at + markup.text.size();
}

inline std::size_t PieceMost(Escaped text) { return text.utf8.size() * kHtmlEscapedMostPerByte; }
inline char* PutPiece(char* at, Escaped text) { return WriteHtmlEscaped(at, text.utf8); }

// A count or a line number, in decimal.
template <typename Integer>
using IfCount =
    std::enable_if_t<std::is_integral_v<Integer> && !std::is_same_v<Integer, bool> && !std::is_same_v<Integer, char>>;
template <typename Integer, typename = IfCount<Integer>>
constexpr std::size_t PieceMost(Integer /*value*/) {
  return OutputBuffer::kIntegerMax;
}
template <typename Integer, typename = IfCount<Integer>>
char* PutPiece(char* at, Integer value) {
  if constexpr (std::is_unsigned_v<Integer> && sizeof(Integer) >= sizeof(std::int64_t)) {
    if (value > static_cast<Integer>(std::numeric_limits<std::int64_t>::max())) {
      return PutPiece(at, Markup{std::to_string(value)});
    }
  }
  return WriteIntegerText(at, static_cast<std::int64_t>(value));
}

// The measures' texts from measure_text.h, for the values number_text.h
// does not take.
char* PutDecimalText(char* at, Decimal decimal);
char* PutMetresText(char* at, Metres metres);

constexpr std::size_t PieceMost(Decimal /*decimal*/) { return kMeasureTextMost; }
inline char* PutPiece(char* at, Decimal decimal) {
  char* const end = WriteFixedText(at, decimal.value, decimal.decimals);
  return end != nullptr ? end : PutDecimalText(at, decimal);
}

constexpr std::size_t PieceMost(Metres /*metres*/) { return kMeasureTextMost; }
inline char* PutPiece(char* at, Metres metres) {
  // Below kFixedLimit, WriteMetresText writes what MetresText writes.
  return std::fabs(metres.metres) < kFixedLimit ? WriteMetresText(at, metres.metres) : PutMetresText(at, metres);
}

constexpr std::size_t PieceMost(Millimetres /*millimetres*/) { return kMeasureTextMost; }
char* PutPiece(char* at, Millimetres millimetres);

constexpr std::size_t PieceMost(SignedMillimetres /*millimetres*/) { return kMeasureTextMost; }
char* PutPiece(char* at, SignedMillimetres millimetres);

// Appends to an OutputBuffer through room taken from it: while an
// HtmlOutput lives, nothing else appends to that buffer. What it appended
// goes into the buffer with EndRecord or when it goes.
class HtmlOutput {
 public:
  explicit HtmlOutput(OutputBuffer& out) : out_(out) {}
  ~HtmlOutput() { Commit(); }
  HtmlOutput(const HtmlOutput&) = delete;
  HtmlOutput& operator=(const HtmlOutput&) = delete;

  // Ends a record of the buffer (OutputBuffer::EndRecord) with what was
  // appended.
  void EndRecord() {
    Commit();
    out_.EndRecord();
  }

  template <typename... Pieces>
  HtmlOutput& Append(const Pieces&... pieces) {
    Room((std::size_t{0} + ... + PieceMost(pieces)));
    char* at = at_;
    ((at = PutPiece(at, pieces)), ...);
    at_ = at;
    return *this;
  }

  template <typename Piece>
  HtmlOutput& operator<<(const Piece& piece) {
    return Append(piece);
  }

 private:
  // The room taken at once, unless pieces need more.
  static constexpr std::size_t kRoom = std::size_t{16} * 1024;

  void Room(std::size_t count) {
    if (static_cast<std::size_t>(end_ - at_) < count) MoreRoom(count);
  }
  void MoreRoom(std::size_t count);
  void Commit() {
    if (at_ != nullptr) out_.Commit(at_);
    at_ = nullptr;
    end_ = nullptr;
  }

  OutputBuffer& out_;
  char* at_ = nullptr;   // where the next piece goes, in room taken from out_
  char* end_ = nullptr;  // the end of that room
};

}  // namespace Levelview

#endif
