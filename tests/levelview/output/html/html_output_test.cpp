// The HTML report's pieces are written to the same bytes as measure_text.h
// and WriteHtmlEscaped make them, for the values number_text.h writes itself
// and for those it leaves to the general conversion.
#include "tools/levelview/output/html/html_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/levelview/output/output_capture.h"
#include "tools/levelview/output/measure_text.h"

namespace Levelview {
namespace {

// What `write` appends through an HtmlOutput.
std::string Written(const std::function<void(HtmlOutput&)>& write) {
  return CapturedOutput([&](OutputBuffer& out) {
    HtmlOutput html(out);
    write(html);
  });
}

std::string SignedMillimetresText(double metres) {
  const std::string text = MillimetresText(metres);
  return text.front() == '-' || text == "0.0" ? text : "+" + text;
}

TEST(HtmlOutput, MeasuresAsMeasureTextWritesThem) {
  // Ties, values that round to zero from either side, negative zero, the
  // limit of number_text.h's fixed form and beyond it, not numbers.
  const std::vector<double> values = {0.0,
                                      -0.0,
                                      0.05,
                                      0.25,
                                      -0.00004,
                                      0.00005,
                                      -0.00005,
                                      102.68725,
                                      -2.1e-3,
                                      12.5e-3,
                                      999.95,
                                      123456789.12345,
                                      9.99999999999999e14,
                                      1e15,
                                      -1e15,
                                      1e20,
                                      -1.7976931348623157e308,
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      std::nan("")};
  for (const double value : values) {
    for (int decimals = 0; decimals <= 4; ++decimals) {
      EXPECT_EQ(Written([&](HtmlOutput& html) {
                  html << Decimal{value, decimals};
                }),
                DecimalText(value, decimals))
          << value << " with " << decimals << " decimals";
    }
    EXPECT_EQ(Written([&](HtmlOutput& html) { html << Metres{value}; }), MetresText(value)) << value;
    EXPECT_EQ(Written([&](HtmlOutput& html) { html << Millimetres{value}; }), MillimetresText(value)) << value;
    EXPECT_EQ(Written([&](HtmlOutput& html) { html << SignedMillimetres{value}; }), SignedMillimetresText(value))
        << value;
  }
}

TEST(HtmlOutput, PiecesOfOneAppendFollowEachOther) {
  // More than the room taken at once, in pieces that escape, so that room
  // is taken again between them.
  const std::string name(6000, '"');
  std::string want;
  for (int i = 0; i < 3; ++i) {
    want += "<td>";
    for (std::size_t c = 0; c < name.size(); ++c) want += "&quot;";
    want += "</td>" + std::to_string(i - 1) + " " + MetresText(1.5) + "\n";
  }
  EXPECT_EQ(Written([&](HtmlOutput& html) {
              for (int i = 0; i < 3; ++i) html.Append("<td>", Escaped{name}, "</td>", i - 1, " ", Metres{1.5}, "\n");
            }),
            want);
  EXPECT_EQ(Written([](HtmlOutput& html) { html << std::numeric_limits<std::size_t>::max() << Markup{" <b>"}; }),
            std::to_string(std::numeric_limits<std::size_t>::max()) + " <b>");
}

// Texts from level files made safe for the HTML report.
TEST(HtmlEscape, MarkupCharactersAndControlsAreReplaced) {
  struct Case {
    std::string in;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"BM01", "BM01"},
      {"<i>&", "&lt;i&gt;&amp;"},
      {"a=\"1\" b='2'", "a=&quot;1&quot; b=&#39;2&#39;"},
      {"G\xC3\x96TA", "G\xC3\x96TA"},  // UTF-8 passes through
      {"tab\there\nline", "tab\there\nline"},
      {std::string("nul\0bell\a\x7f", 10),
       "nul\xEF\xBF\xBD"
       "bell\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    std::string out(c.in.size() * kHtmlEscapedMostPerByte, '\0');
    out.resize(static_cast<std::size_t>(WriteHtmlEscaped(out.data(), c.in) - out.data()));
    EXPECT_EQ(out, c.want) << c.in;
  }
}

}  // namespace
}  // namespace Levelview
