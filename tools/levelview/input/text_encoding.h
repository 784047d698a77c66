// Converts the 8-bit texts of a level file, whose code page the file does
// not tell, to UTF-8 through the C library's iconv.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_TEXT_ENCODING_H
#define TOLVAREN_TOOLS_LEVELVIEW_TEXT_ENCODING_H

#include <iconv.h>

#include <string>
#include <string_view>

namespace Levelview {

constexpr const char* kDefaultEncoding = "WINDOWS-1252";

class TextDecoder {
 public:
  // `encoding` is a name iconv knows (see `iconv --list`); check IsOpen.
  explicit TextDecoder(const std::string& encoding);
  ~TextDecoder();
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  bool IsOpen() const;
  // The text in UTF-8. Every byte that does not convert becomes U+FFFD, so
  // the result is valid UTF-8 whatever the input.
  std::string ToUtf8(std::string_view bytes);
  // The same into `out`, whose room is reused.
  void ToUtf8(std::string_view bytes, std::string& out);
  // Whether `bytes` are already their UTF-8 text (ASCII alone, in a code
  // page that keeps ASCII), so that they need no conversion.
  bool IsUtf8Already(std::string_view bytes) const;
  // Whether the code page keeps the bytes 1 to 127 as ASCII.
  bool KeepsAscii() const { return asciiCompatible_; }

 private:
  // ToUtf8 for texts that are not ASCII alone, or for any text where the
  // code page does not keep ASCII.
  void ConvertWithIconv(std::string_view bytes, std::string& result);

  iconv_t converter_;
  // Whether the code page keeps the bytes 0 to 127 as ASCII, so that a
  // text of such bytes alone is already UTF-8.
  bool asciiCompatible_ = false;
};

}  // namespace Levelview

#endif
