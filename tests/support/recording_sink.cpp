/*
 * Turns sink calls into log text: each call goes through Line, which appends one line and may then
 * throw, while Quote and Number format the arguments.
 */
#include "tests/support/recording_sink.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

void RecordingSink::Line(const std::string& text) {
  log += text + '\n';
  // The line is logged before the throw, so the failing call still shows in the log. calls_ counts
  // up from 0 and never equals -1.
  if (calls_++ == throwAtCall) throw SinkFault{throwAtCall};
}

bool RecordingSink::ContinueImport() {
  Line("ContinueImport");
  // With stopAtContinue 2 the answers are true, true, then false; a negative value short-circuits
  // and counts nothing.
  return stopAtContinue < 0 || continueCalls_++ < stopAtContinue;
}

void RecordingSink::BeginPoint() {
  currentKind_ = 0;
  Line("BeginPoint");
}

void RecordingSink::SetSightKind(std::int32_t kind) {
  currentKind_ = kind;
  Line("SetSightKind " + std::to_string(kind));
}

std::int32_t RecordingSink::QuerySightKind(std::int32_t which) {
  Line("QuerySightKind " + std::to_string(which));
  return queryAnswer == kEchoKind ? currentKind_ : queryAnswer;
}

std::string RecordingSink::Quote(const char* text) {
  std::string result = "'";
  for (const char* p = text; *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    // A backslash becomes \x5C, so a literal \x41 in a name can't pass for an escaped byte.
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      result += static_cast<char>(byte);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      result += escaped;
    }
  }
  return result + "'";
}

std::string RecordingSink::Number(double value) {
  // to_chars gives the shortest text that reads back as the same double and
  // ignores the process's locale.
  char text[64];
  if (std::isnan(value)) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::snprintf(text, sizeof text, "nan(0x%016" PRIX64 ")", bits);
    return text;
  }
  const auto result = std::to_chars(text, text + sizeof text, value);
  // to_chars writes no terminating NUL; result.ptr marks the end.
  return std::string(text, result.ptr);
}
