// Texts from level files made safe for the HTML report.
#include "tools/levelview/output/html/html_escape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Levelview {
namespace {

TEST(HtmlEscape, MarkupCharactersAndControlsAreReplaced) {
  struct Case {
    std::string in;
    std::string want;
  };
  // The last case passes its length, 10, because a string made from the bare literal would end at
  // the embedded NUL.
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
    // The writer fills a raw buffer, so the room is taken for the longest escape of every byte
    // beforehand; the returned end pointer then gives the length to cut to.
    std::string out(c.in.size() * kHtmlEscapedMostPerByte, '\0');
    out.resize(static_cast<std::size_t>(WriteHtmlEscaped(out.data(), c.in) - out.data()));
    EXPECT_EQ(out, c.want) << c.in;
  }
}

}  // namespace
}  // namespace Levelview
