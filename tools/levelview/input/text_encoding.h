// Converts the 8-bit texts of a level file, whose code page the file does
// not tell, to UTF-8: through the C library's iconv on POSIX systems, with
// the system's MultiByteToWideChar on Windows.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_TEXT_ENCODING_H
#define TOLVAREN_TOOLS_LEVELVIEW_TEXT_ENCODING_H

#if !defined(_WIN32)
#include <iconv.h>
#endif

#include <string>
#include <string_view>

namespace Levelview {

constexpr const char* kDefaultEncoding = "WINDOWS-1252";

// Where the names of the encodings are listed, for the message about an
// unknown one.
const char* EncodingNamesHint();

class TextDecoder {
 public:
  // `encoding` is a name iconv knows (see `iconv --list`), on Windows one of
  // the code pages that EncodingNamesHint lists; check IsOpen.
  explicit TextDecoder(const std::string& encoding);
  ~TextDecoder();  // NOLINT(performance-trivially-destructible): iconv_close on POSIX systems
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
  // Finds out whether the code page keeps ASCII; the constructor calls it
  // once the converter is open.
  void CheckAscii();
  // ToUtf8 for texts that are not ASCII alone, or for any text where the
  // code page does not keep ASCII.
  void Convert(std::string_view bytes, std::string& result);

#if defined(_WIN32)
  unsigned codePage_ = 0;  // 0: none
#else
  iconv_t converter_;
#endif
  // Whether the code page keeps the bytes 0 to 127 as ASCII, so that a
  // text of such bytes alone is already UTF-8.
  bool asciiCompatible_ = false;
};

}  // namespace Levelview

#endif
