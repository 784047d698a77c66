#include "reader/read_level_file.h"

#include <cstring>
#include <limits>
#include <string>

#include "platform/text_file.h"
#include "platform/text_mode.h"
#include "reader/field_helpers.h"
#include "reader/import_context.h"
#include "reader/line_feeds.h"
#include "reader/record_handlers.h"
#include "reader/sight_record.h"

namespace Reader {
namespace {

// The record code is the number in the line's first two characters; a line
// shorter than that has code 0.
unsigned RecordCode(std::string_view line) {
  if (line.size() >= 2) {
    const auto tens = static_cast<unsigned char>(line[0] - '0');
    const auto units = static_cast<unsigned char>(line[1] - '0');
    if (tens <= 9 && units <= 9) return tens * 10u + units;  // the usual two digits
  }
  const std::string_view text = line.size() >= 2 ? line.substr(0, 2) : std::string_view{};
  return static_cast<unsigned>(ParseInteger(text));
}

constexpr unsigned kHighestRecordCode = 63;

bool IsSightRecord(std::string_view line) { return line.size() >= 2 && line[0] == '6' && line[1] == '3'; }

}  // namespace

std::int32_t ClampToInt32(std::size_t value) {
  constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(value < kMax ? value : kMax);
}

void ImportFileBytes(std::string_view bytes, ILevelDataSink& sink) {
  // The bytes are read in place: the text is the bytes before the first
  // Ctrl-Z or NUL, each CR LF pair read as one LF. Each line's CR before its
  // LF is left out below.
  const Platform::TextExtent extent = Platform::MeasureText(bytes);
  const std::string_view text = bytes.substr(0, extent.size);

  ImportContext context;
  sink.BeginImport(ClampToInt32(text.size() - extent.crLfPairs));
  // Progress counts the characters of the lines taken so far, line feeds not
  // counted; a last line without a line feed does not count.
  std::size_t progress = 0;
  const char* lineStart = text.data();
  const char* const end = lineStart + text.size();
  LineFeeds lineFeeds(text);
  while (lineStart != end) {
    const char* const lf = lineFeeds.Next();
    const char* lineEnd = lf != nullptr ? lf : end;
    if (lf != nullptr && lf != lineStart && lf[-1] == '\r') --lineEnd;
    const auto length = static_cast<std::size_t>(lineEnd - lineStart);
    context.line = std::string_view(lineStart, length);
    if (lf != nullptr) progress += length;
    lineStart = lf != nullptr ? lf + 1 : end;

    if (!sink.ContinueImport()) break;
    sink.SetProgress(ClampToInt32(progress));
    if (context.lineNumber < std::numeric_limits<std::int32_t>::max()) ++context.lineNumber;

    // Sight records are most lines: they go first.
    if (IsSightRecord(context.line)) {
      HandleSightRecord(context, sink);
      continue;
    }
    const unsigned code = RecordCode(context.line);
    if (code <= kHighestRecordCode) DispatchRecord(code, context, sink);
  }
  sink.EndImport();
}

void ReadLevelFile(LevelFilePath path, ILevelDataSink& sink) {
  // The file is read whole and closed before the first sink call, so no
  // handle stays open while the host runs, even if its sink throws or
  // never returns.
  Platform::TextBuffer bytes;
  {
    Platform::TextFile file(path);
    if (!file.IsOpen() || !file.ReadAll(bytes)) return;
  }
  ImportFileBytes(bytes.view(), sink);
}

}  // namespace Reader
