// The HTML report's pieces appended straight to the output, with no string
// made on the way: markup as it is, texts escaped (html_escape.h), counts,
// and measures to the same bytes as measure_text.h writes them.
//
//   html << "<td class=\"n\">" << Metres{height} << "</td><td>" << Escaped{name} << "</td>";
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

#include "tools/levelview/html_escape.h"
#include "tools/levelview/number_text.h"
#include "tools/levelview/output_buffer.h"

namespace Levelview {

// A text from a level file or the command line, escaped as it goes out.
struct Escaped {
  std::string_view utf8;
};
// Markup, or a text that needs no escaping, that is not a literal.
struct Markup {
  std::string_view text;
};
// `value` with `decimals` digits after the point, as DecimalText.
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

  // A literal: markup, appended as it is.
  template <std::size_t N>
  HtmlOutput& operator<<(const char (&markup)[N]) {
    return Append(markup, N - 1);
  }
  HtmlOutput& operator<<(Markup markup) { return Append(markup.text.data(), markup.text.size()); }
  HtmlOutput& operator<<(Escaped text) {
    Room(text.utf8.size() * kHtmlEscapedMostPerByte);
    at_ = WriteHtmlEscaped(at_, text.utf8);
    return *this;
  }
  // A count or a line number, in decimal.
  template <typename Integer,
            typename = std::enable_if_t<std::is_integral_v<Integer> && !std::is_same_v<Integer, bool> &&
                                        !std::is_same_v<Integer, char>>>
  HtmlOutput& operator<<(Integer value) {
    if constexpr (std::is_unsigned_v<Integer> && sizeof(Integer) >= sizeof(std::int64_t)) {
      if (value > static_cast<Integer>(std::numeric_limits<std::int64_t>::max()))
        return AppendText(std::to_string(value));
    }
    Room(OutputBuffer::kIntegerMax);
    at_ = WriteIntegerText(at_, static_cast<std::int64_t>(value));
    return *this;
  }
  HtmlOutput& operator<<(Decimal decimal) {
    Room(kNumberTextMax);
    char* const end = WriteFixedText(at_, decimal.value, decimal.decimals);
    if (end == nullptr) return AppendDecimalText(decimal);
    at_ = end;
    return *this;
  }
  HtmlOutput& operator<<(Metres metres) {
    // Below kFixedLimit, WriteMetresText writes what MetresText writes.
    if (!(std::fabs(metres.metres) < kFixedLimit)) return AppendMetresText(metres);
    Room(kNumberTextMax);
    at_ = WriteMetresText(at_, metres.metres);
    return *this;
  }
  HtmlOutput& operator<<(Millimetres millimetres);
  HtmlOutput& operator<<(SignedMillimetres millimetres);

 private:
  // The room taken at once, unless a piece needs more.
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
  HtmlOutput& Append(const char* text, std::size_t size) {
    Room(size);
    std::memcpy(at_, text, size);
    at_ += size;
    return *this;
  }
  HtmlOutput& AppendText(const std::string& text) { return Append(text.data(), text.size()); }
  // Values that WriteFixedText and WriteMetresText do not take.
  HtmlOutput& AppendDecimalText(Decimal decimal);
  HtmlOutput& AppendMetresText(Metres metres);

  OutputBuffer& out_;
  char* at_ = nullptr;   // where the next piece goes, in room taken from out_
  char* end_ = nullptr;  // the end of that room
};

}  // namespace Levelview

#endif
