// XML texts: the five markup characters as entities, tab, line feed and
// carriage return as references, UTF-8 kept, and what XML 1.0 cannot hold
// (other control characters, bytes that are no UTF-8, surrogates,
// U+FFFE/U+FFFF, code points above U+10FFFF) each byte as U+FFFD.
#include "tools/levelview/output/xml_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Levelview::XmlText;

const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD

TEST(LevelviewXmlText, EscapesMarkupAndReplacesWhatXmlCannotHold) {
  const struct {
    std::string text;
    std::string want;
  } cases[] = {
      {"TP1", "TP1"},
      {"", ""},
      {"A&B", "A&amp;B"},
      {"<\"x'>", "&lt;&quot;x&apos;&gt;"},
      {"&amp;", "&amp;amp;"},
      {"a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
      {std::string("a\0b", 3), "a" + kBad + "b"},
      {"\x01\x1F\x7F", kBad + kBad + "\x7F"},
      {"Z\xC3\xBCrich", "Z\xC3\xBCrich"},        // two bytes
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},          // the euro sign, three
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // four
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},          // U+FFFD itself
      {"\xC3", kBad},                            // a lead byte at the end
      {"\xC3"
       "A",
       kBad + "A"},                                     // a lead byte without its continuation
      {"\x80", kBad},                                   // a continuation alone
      {"\xC0\xAF", kBad + kBad},                        // overlong '/'
      {"\xE0\x80\xAF", kBad + kBad + kBad},             // overlong, three bytes
      {"\xED\xA0\x80", kBad + kBad + kBad},             // a surrogate
      {"\xEF\xBF\xBE", kBad + kBad + kBad},             // U+FFFE
      {"\xEF\xBF\xBF", kBad + kBad + kBad},             // U+FFFF
      {"\xF4\x90\x80\x80", kBad + kBad + kBad + kBad},  // above U+10FFFF
      {"\xF0\x8F\xBF\xBF", kBad + kBad + kBad + kBad},  // overlong, four bytes
      {"\xF5\x80\x80\x80", kBad + kBad + kBad + kBad},  // no lead byte
      {"\xE2\x82", kBad + kBad},                        // cut short
  };
  for (const auto& c : cases) EXPECT_EQ(XmlText(c.text), c.want) << c.text;
}

}  // namespace
