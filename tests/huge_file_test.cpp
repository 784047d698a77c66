// Files beyond 2 GiB: the length, the progress and the line numbers that the
// sink receives stop at 2147483647 instead of wrapping. Each case writes a
// file of over 2 GiB and the import holds it in memory, so the test runs only
// when the environment variable TOLVAREN_HUGE_FILE_TEST is 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

#include "tests/support/import_file.h"
#include "tests/support/null_sink.h"
#include "tests/support/temp_file.h"

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::uint64_t kTwoGiB = std::uint64_t{1} << 31;

// Keeps what these tests look at, without a log that would outgrow memory.
class LimitsSink final : public NullSink {
 public:
  std::int32_t length = -1;
  std::int32_t lastProgress = -1;
  std::int64_t lines = 0;
  std::int32_t markedLine = -1;
  bool ended = false;

  void BeginImport(std::int32_t totalLength) override { length = totalLength; }
  void SetProgress(std::int32_t position) override {
    if (position < lastProgress) ADD_FAILURE() << "progress went back at line " << lines;
    lastProgress = position;
    ++lines;
  }
  void EndImport() override { ended = true; }
  void SetSightKind(std::int32_t kind) override { kind_ = kind; }
  std::int32_t QuerySightKind(std::int32_t) override { return kind_; }
  void MarkBackSightLine(std::int32_t lineNumber) override { markedLine = lineNumber; }
  void MarkForeSightLine(std::int32_t lineNumber) override { markedLine = lineNumber; }

 private:
  std::int32_t kind_ = 0;
};

bool HugeFileTestWanted() {
  const char* wanted = std::getenv("TOLVAREN_HUGE_FILE_TEST");
  return wanted != nullptr && std::strcmp(wanted, "1") == 0;
}

// Writes `count` copies of `byte`, then `tail`.
std::u16string WriteHugeFile(const TempFolder& folder, char byte, std::uint64_t count, const std::string& tail) {
  const std::string path = folder.path() + "/huge.sdr";
  std::ofstream out(path, std::ios::binary);
  const std::string chunk(std::size_t{64} << 20, byte);
  for (std::uint64_t left = count; left > 0;) {
    const std::uint64_t now = left < chunk.size() ? left : chunk.size();
    out.write(chunk.data(), static_cast<std::streamsize>(now));
    left -= now;
  }
  out << tail;
  if (!out) ADD_FAILURE() << "cannot write " << path;
  return ToUtf16(path);
}

TEST(HugeFile, LengthAndProgressStopAtInt32Max) {
  if (!HugeFileTestWanted()) GTEST_SKIP() << "set TOLVAREN_HUGE_FILE_TEST=1 to run";
  TempFolder folder;
  // One line longer than 2 GiB, then a fore sight on line 2.
  const std::u16string path = WriteHugeFile(folder, 'x', kTwoGiB + 100, "\n63NMTP01   1.48210    25.080FS\n");
  LimitsSink sink;
  PluginObject plugin(TheLibrary());
  plugin->Import(ToPluginPath(path).c_str(), &sink);
  EXPECT_EQ(sink.length, kMax);
  EXPECT_EQ(sink.lastProgress, kMax);
  EXPECT_EQ(sink.lines, 2);
  EXPECT_EQ(sink.markedLine, 2);
  EXPECT_TRUE(sink.ended);
}

TEST(HugeFile, LineNumbersStopAtInt32Max) {
  if (!HugeFileTestWanted()) GTEST_SKIP() << "set TOLVAREN_HUGE_FILE_TEST=1 to run";
  TempFolder folder;
  // 2^31 + 5 empty lines, then a back sight.
  const std::string sight = "63NMBM01   1.52340    25.120BS";
  const std::u16string path = WriteHugeFile(folder, '\n', kTwoGiB + 5, sight + "\n");
  LimitsSink sink;
  PluginObject plugin(TheLibrary());
  plugin->Import(ToPluginPath(path).c_str(), &sink);
  EXPECT_EQ(sink.length, kMax);
  EXPECT_EQ(sink.lastProgress, static_cast<std::int32_t>(sight.size()));
  EXPECT_EQ(sink.lines, static_cast<std::int64_t>(kTwoGiB) + 6);
  EXPECT_EQ(sink.markedLine, kMax);
  EXPECT_TRUE(sink.ended);
}

}  // namespace
