// The conversion on POSIX systems, through iconv.
#include <cerrno>

#include "tools/levelview/input/text_encoding.h"

namespace Levelview {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

const char* EncodingNamesHint() { return "`iconv --list` shows the names"; }

TextDecoder::TextDecoder(const std::string& encoding) : converter_(iconv_open("UTF-8", encoding.c_str())) {
  if (IsOpen()) CheckAscii();
}

TextDecoder::~TextDecoder() {
  if (IsOpen()) iconv_close(converter_);
}

bool TextDecoder::IsOpen() const { return converter_ != kNoConverter; }

void TextDecoder::Convert(std::string_view bytes, std::string& result) {
  iconv(converter_, nullptr, nullptr, nullptr, nullptr);  // initial shift state
  result.clear();
  // iconv's interface takes a non-const input pointer but does not write
  // through it.
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char buffer[256];
  bool flushed = false;
  while (!flushed) {
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    // With the input used up, a last call writes what a stateful encoding
    // still holds.
    const std::size_t converted = inLeft > 0 ? iconv(converter_, &in, &inLeft, &out, &outLeft)
                                             : iconv(converter_, nullptr, nullptr, &out, &outLeft);
    const int error = converted == static_cast<std::size_t>(-1) ? errno : 0;
    result.append(buffer, static_cast<std::size_t>(out - buffer));
    if ((error == EILSEQ || error == EINVAL) && inLeft > 0) {
      // A byte that has no character, or a sequence cut off by the end of
      // the text: replace one byte and go on after it.
      result += kReplacement;
      ++in;
      --inLeft;
      iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    } else if (error == 0 && inLeft == 0 && out == buffer) {
      flushed = true;
    } else if (error != 0 && error != E2BIG) {
      // Anything else iconv might report: the rest cannot be shown.
      if (inLeft > 0) result += kReplacement;
      break;
    }
  }
}

}  // namespace Levelview
