// The HTML report's pieces appended straight to the output, with no string
// made on the way: markup as it is, texts escaped (html_escape.h), counts,
// and measures to the same bytes as measure_text.h writes them.
//
//   html << "<td class=\"n\">" << Metres{height} << "</td><td>" << Escaped{name} << "</td>";
#ifndef TOLVAREN_TOOLS_LEVELVIEW_HTML_OUTPUT_H
#define TOLVAREN_TOOLS_LEVELVIEW_HTML_OUTPUT_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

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

class HtmlOutput {
 public:
  explicit HtmlOutput(OutputBuffer& out) : out_(out) {}

  // A literal: markup, appended as it is.
  template <std::size_t N>
  HtmlOutput& operator<<(const char (&markup)[N]) {
    out_.Append(std::string_view(markup, N - 1));
    return *this;
  }
  HtmlOutput& operator<<(Markup markup) {
    out_.Append(markup.text);
    return *this;
  }
  HtmlOutput& operator<<(Escaped text);
  // A count or a line number, in decimal.
  template <typename Integer,
            typename = std::enable_if_t<std::is_integral_v<Integer> && !std::is_same_v<Integer, bool> &&
                                        !std::is_same_v<Integer, char>>>
  HtmlOutput& operator<<(Integer value) {
    if constexpr (std::is_unsigned_v<Integer> && sizeof(Integer) >= sizeof(std::int64_t)) {
      if (value > static_cast<Integer>(std::numeric_limits<std::int64_t>::max())) {
        out_.Append(std::to_string(value));
        return *this;
      }
    }
    out_.AppendInteger(static_cast<std::int64_t>(value));
    return *this;
  }
  HtmlOutput& operator<<(Decimal decimal);
  HtmlOutput& operator<<(Metres metres);
  HtmlOutput& operator<<(Millimetres millimetres);
  HtmlOutput& operator<<(SignedMillimetres millimetres);

 private:
  OutputBuffer& out_;
};

}  // namespace Levelview

#endif
