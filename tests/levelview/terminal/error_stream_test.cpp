// Standard error shared by the progress bar and the warnings of both
// threads: a warning is always a whole line of its own, never written onto
// the bar's line, whatever the two threads do at the same time.
#include "tools/levelview/terminal/error_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Levelview::ErrorStream;

constexpr std::string_view kErase = "\r\x1b[K";

// What was written to `file`.
std::string ReadAll(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char chunk[4096];
  for (std::size_t got = 0; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
  return text;
}

enum class Step { kDrawStatus, kWriteLine, kEraseStatus };

TEST(LevelviewErrorStream, ErasesTheStatusBeforeALineAndOnlyWhenShown) {
  const std::string bar = "a.sdr [####----]  50%";
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::string expected;
  } cases[] = {
      {"a line with no status shown", {Step::kWriteLine}, "w\n"},
      {"a line over the status", {Step::kDrawStatus, Step::kWriteLine}, "\r\x1b[K" + bar + "\r\x1b[Kw\n"},
      {"the status drawn again over itself",
       {Step::kDrawStatus, Step::kDrawStatus},
       "\r\x1b[K" + bar + "\r\x1b[K" + bar},
      {"erased once however often asked",
       {Step::kDrawStatus, Step::kEraseStatus, Step::kEraseStatus, Step::kWriteLine},
       "\r\x1b[K" + bar + "\r\x1b[Kw\n"},
      {"nothing to erase", {Step::kEraseStatus}, ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
      ErrorStream stream(file);
      for (const Step step : test.steps) {
        if (step == Step::kDrawStatus) stream.DrawStatus(bar);
        if (step == Step::kWriteLine) stream.WriteLine("w");
        if (step == Step::kEraseStatus) stream.EraseStatus();
      }
      EXPECT_EQ(stream.StatusShown(), test.steps.back() == Step::kDrawStatus);
    }
    EXPECT_EQ(ReadAll(file), test.expected);
    std::fclose(file);
  }
}

// One thread redraws the status as the importing thread does, another
// writes warnings as the writing thread does. Whatever their order, each
// warning ends up alone on its line: after the last erase before its line
// feed there is the warning and nothing else.
TEST(LevelviewErrorStream, AWarningFromAnotherThreadNeverLandsOnTheStatusLine) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  constexpr int kLines = 2000;
  {
    ErrorStream stream(file);
    std::thread bar([&stream] {
      for (int i = 0; i < kLines; ++i)
        stream.DrawStatus("[" + std::string(static_cast<std::size_t>(i % 40), '#') + "]");
      stream.EraseStatus();
    });
    for (int i = 0; i < kLines; ++i) stream.WriteLine("file.sdr:" + std::to_string(i) + ": warning: w");
    bar.join();
  }
  const std::string text = ReadAll(file);
  std::fclose(file);
  int next = 0;
  for (std::size_t start = 0, end = 0; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string_view line(text.data() + start, end - start);
    const std::size_t erase = line.rfind(kErase);
    if (erase != std::string_view::npos) line.remove_prefix(erase + kErase.size());
    ASSERT_EQ(line, "file.sdr:" + std::to_string(next) + ": warning: w");
    ++next;
  }
  EXPECT_EQ(next, kLines);
  // The status was erased last: nothing of it is left after the last line.
  const std::string_view tail = std::string_view(text).substr(text.rfind('\n') + 1);
  EXPECT_TRUE(tail.empty() || (tail.size() >= kErase.size() && tail.substr(tail.size() - kErase.size()) == kErase))
      << tail;
}

}  // namespace
