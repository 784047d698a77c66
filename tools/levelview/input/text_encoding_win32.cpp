// The conversion on Windows, by the system's code pages: the names that
// iconv gives the common 8-bit and East Asian encodings, and WINDOWS-N,
// CP-N or IBM-N for code page N, are looked up as code page numbers and
// converted with MultiByteToWideChar.
#include <windows.h>

#include <cstddef>
#include <string>

#include "plugin/tolvaren_host.h"
#include "tools/levelview/input/text_encoding.h"

namespace Levelview {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// The name in capitals without '-', '_' and spaces, so that "windows-1252",
// "WINDOWS-1252" and "Windows_1252" are one name; ASCII only, as iconv's
// names are, whatever the locale.
std::string Folded(const std::string& name) {
  std::string folded;
  for (const char c : name) {
    if (c == '-' || c == '_' || c == ' ') continue;
    folded += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return folded;
}

// The number after `prefix` in `name`, or 0.
unsigned NumberAfter(const std::string& name, const char* prefix) {
  const std::string start(prefix);
  if (name.size() <= start.size() || name.size() > start.size() + 5 || name.compare(0, start.size(), start) != 0) {
    return 0;
  }
  unsigned number = 0;
  for (std::size_t i = start.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    number = number * 10 + static_cast<unsigned>(name[i] - '0');
  }
  return number;
}

unsigned CodePageOf(const std::string& encoding) {
  struct Named {
    const char* name;
    unsigned codePage;
  };
  static constexpr Named kNames[] = {
      {"UTF8", CP_UTF8}, {"ASCII", 20127},    {"USASCII", 20127}, {"LATIN1", 28591},  {"LATIN2", 28592},
      {"LATIN3", 28593}, {"LATIN4", 28594},   {"LATIN5", 28599},  {"LATIN9", 28605},  {"KOI8R", 20866},
      {"KOI8U", 21866},  {"SHIFTJIS", 932},   {"SJIS", 932},      {"GBK", 936},       {"GB2312", 936},
      {"BIG5", 950},     {"EUCJP", 20932},    {"EUCKR", 51949},   {"GB18030", 54936}, {"MACINTOSH", 10000},
      {"MAC", 10000},    {"MACROMAN", 10000},
  };
  const std::string name = Folded(encoding);
  for (const Named& named : kNames) {
    if (name == named.name) return named.codePage;
  }
  if (const unsigned part = NumberAfter(name, "ISO8859")) {
    // ISO-8859-1 to -9, -13 and -15 are code pages 28591 and on.
    if ((part >= 1 && part <= 9) || part == 13 || part == 15) return 28590 + part;
    return 0;
  }
  for (const char* prefix : {"WINDOWS", "CP", "IBM"}) {
    if (const unsigned number = NumberAfter(name, prefix)) return number;
  }
  return 0;
}

// Whether MultiByteToWideChar can say which bytes do not convert in
// `codePage`: it refuses MB_ERR_INVALID_CHARS for the stateful and symbol
// code pages, and UTF-7, which levelview then does not take.
bool ReportsInvalidBytes(unsigned codePage) {
  return codePage != 42 && codePage != CP_UTF7 && !(codePage >= 50220 && codePage <= 50229) &&
         !(codePage >= 57002 && codePage <= 57011);
}

// Converts all of `bytes` (not empty) onto `out`; false, with `out` as it
// was, when a byte does not convert.
bool AppendWide(unsigned codePage, std::string_view bytes, std::wstring& out) {
  const auto length = static_cast<int>(bytes.size());
  const int units = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
  if (units <= 0) return false;
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(units));
  return ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, &out[at], units) == units;
}

}  // namespace

const char* EncodingNamesHint() {
  return "this build takes the code pages of Windows: WINDOWS-1252, CP850, ISO-8859-15, UTF-8, SHIFT_JIS and the like";
}

TextDecoder::TextDecoder(const std::string& encoding) {
  const unsigned codePage = CodePageOf(encoding);
  CPINFO info{};
  if (codePage == 0 || !ReportsInvalidBytes(codePage) || !::IsValidCodePage(codePage) ||
      !::GetCPInfo(codePage, &info)) {
    return;
  }
  codePage_ = codePage;
  CheckAscii();
}

TextDecoder::~TextDecoder() = default;

bool TextDecoder::IsOpen() const { return codePage_ != 0; }

void TextDecoder::Convert(std::string_view bytes, std::string& result) {
  result.clear();
  if (bytes.empty()) return;
  std::wstring wide;
  if (!AppendWide(codePage_, bytes, wide)) {
    // Character by character: the shortest sequence of up to four bytes
    // that converts, else U+FFFD for one byte, and on after it.
    std::size_t at = 0;
    while (at < bytes.size()) {
      std::size_t length = 1;
      while (length <= 4 && at + length <= bytes.size() && !AppendWide(codePage_, bytes.substr(at, length), wide)) {
        ++length;
      }
      if (length > 4 || at + length > bytes.size()) {
        wide += kReplacement;
        length = 1;
      }
      at += length;
    }
  }
  if (codePage_ >= 1250 && codePage_ <= 1258) {
    // The bytes that a Windows code page leaves undefined come out as the
    // C1 controls, which these code pages have no byte for: they did not
    // convert (iconv says so).
    for (wchar_t& unit : wide) {
      if (unit >= 0x80 && unit <= 0x9F) unit = kReplacement;
    }
  }
  result = TolvarenHost::WideToUtf8(wide);
}

}  // namespace Levelview
