#include "tools/levelview/input/text_encoding.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace Levelview {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Whether every byte is from 1 to 127.
bool IsPlainAscii(std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0 || byte >= 0x80) return false;
  }
  return true;
}

}  // namespace

TextDecoder::TextDecoder(const std::string& encoding) : converter_(iconv_open("UTF-8", encoding.c_str())) {
  if (!IsOpen()) return;
  std::string ascii;
  for (int c = 1; c < 128; ++c) ascii += static_cast<char>(c);
  std::string converted;
  ToUtf8(ascii, converted);
  asciiCompatible_ = converted == ascii;
}

TextDecoder::~TextDecoder() {
  if (IsOpen()) iconv_close(converter_);
}

bool TextDecoder::IsOpen() const { return converter_ != kNoConverter; }

std::string TextDecoder::ToUtf8(std::string_view bytes) {
  std::string result;
  ToUtf8(bytes, result);
  return result;
}

bool TextDecoder::IsUtf8Already(std::string_view bytes) const { return asciiCompatible_ && IsPlainAscii(bytes); }

void TextDecoder::ToUtf8(std::string_view bytes, std::string& result) {
  if (IsUtf8Already(bytes)) {
    // Names mostly keep their length from one point to the next: then the
    // bytes go into the room the text has.
    if (result.size() == bytes.size()) {
      // An empty view may have no data at all.
      if (!bytes.empty()) std::memcpy(&result[0], bytes.data(), bytes.size());
    } else {
      result.assign(bytes.data(), bytes.size());
    }
    return;
  }
  ConvertWithIconv(bytes, result);
}

void TextDecoder::ConvertWithIconv(std::string_view bytes, std::string& result) {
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
