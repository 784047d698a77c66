#include "tools/levelview/input/text_encoding.h"

#include <cstring>

namespace Levelview {
namespace {

// Whether every byte is from 1 to 127.
bool IsPlainAscii(std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0 || byte >= 0x80) return false;
  }
  return true;
}

}  // namespace

void TextDecoder::CheckAscii() {
  std::string ascii;
  for (int c = 1; c < 128; ++c) ascii += static_cast<char>(c);
  std::string converted;
  ToUtf8(ascii, converted);
  asciiCompatible_ = converted == ascii;
}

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
  Convert(bytes, result);
}

}  // namespace Levelview
