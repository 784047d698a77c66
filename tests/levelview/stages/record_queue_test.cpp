// The queue between the importing and the writing thread: every record
// arrives, in order, across many batches; Drain waits for all of them and
// passes on what the writing side threw. A record's texts survive the
// copies and moves the queue and the stages make of it.
#include "tools/levelview/stages/record_queue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Levelview;

// Logs one line per record, on whichever thread calls it.
class LoggingReceiver final : public RecordReceiver {
 public:
  std::vector<std::string> log;
  std::size_t throwAtPoint = 0;  // 0: never

  void FileBegins(const FileHeading& file) override { log.push_back("file " + file.path); }
  void RunBegins(const RunHeading& run) override { log.push_back("run " + std::to_string(run.number)); }
  void PointCommitted(const PointRecord& point) override {
    if (++points_ == throwAtPoint) throw std::runtime_error("disk full");
    log.push_back("point " + std::to_string(point.line) + " " + std::string(point.name));
  }
  void RunEnds(const RunSummary& run) override { log.push_back("end " + std::to_string(run.points)); }
  void Warning(const WarningRecord& warning) override { log.push_back("warning " + warning.message); }
  void FileEnds(const FileSummary& file) override { log.push_back("summary " + std::to_string(file.points)); }
  void FileFailed(const std::string& path, const std::string& message) override {
    log.push_back("failed " + path + ": " + message);
  }

 private:
  std::size_t points_ = 0;
};

// Sends a file of `points` points, with a warning after every 1000th, to
// `receiver`, and returns the log that receiver should see.
std::vector<std::string> SendFile(RecordReceiver& receiver, std::int32_t points) {
  std::vector<std::string> expected;
  FileHeading file;
  file.path = "a.sdr";
  receiver.FileBegins(file);
  expected.push_back("file a.sdr");
  RunHeading run;
  run.number = 1;
  receiver.RunBegins(run);
  expected.push_back("run 1");
  PointRecord point;
  for (std::int32_t line = 1; line <= points; ++line) {
    // Names of changing length, so that the slots' reused names are tested,
    // some too long to be kept inside the record.
    point.line = line;
    const std::string name(static_cast<std::size_t>(line % 7 == 0 ? 20 + line % 11 : line % 5), 'P');
    point.name = name;
    receiver.PointCommitted(point);
    expected.push_back("point " + std::to_string(line) + " " + name);
    if (line % 1000 == 0) {
      WarningRecord warning;
      warning.line = line;
      warning.message = std::to_string(line);
      receiver.Warning(warning);
      expected.push_back("warning " + warning.message);
    }
  }
  RunSummary summary;
  summary.points = static_cast<std::size_t>(points);
  receiver.RunEnds(summary);
  expected.push_back("end " + std::to_string(points));
  FileSummary fileSummary;
  fileSummary.points = static_cast<std::size_t>(points);
  receiver.FileEnds(fileSummary);
  expected.push_back("summary " + std::to_string(points));
  return expected;
}

TEST(LevelviewRecordQueue, EveryRecordArrivesInOrder) {
  LoggingReceiver writer;
  std::vector<std::string> expected;
  {
    RecordQueue queue(writer);
    expected = SendFile(queue, 50000);
    queue.FileFailed("b.sdr", "cannot read");
    expected.push_back("failed b.sdr: cannot read");
    queue.Drain();
    EXPECT_EQ(writer.log, expected);  // all there once Drain returns
    const std::vector<std::string> second = SendFile(queue, 3);
    expected.insert(expected.end(), second.begin(), second.end());
  }
  EXPECT_EQ(writer.log, expected);  // the destructor drains too
}

TEST(LevelviewRecordQueue, DrainPassesOnWhatTheWriterThrew) {
  LoggingReceiver writer;
  writer.throwAtPoint = 7000;
  RecordQueue queue(writer);
  SendFile(queue, 20000);
  EXPECT_THROW(queue.Drain(), std::runtime_error);
  // Reported once; the queue goes on.
  SendFile(queue, 2);
  EXPECT_NO_THROW(queue.Drain());
}

// Texts inside the record and in a buffer of their own, each written over
// the others, copied, moved and assigned to itself.
TEST(LevelviewRecordText, KeepsItsTextThroughCopiesAndMoves) {
  const std::vector<std::string> texts = {"",  "T1", std::string(24, 'a'), std::string(25, 'b'), std::string(3000, 'c'),
                                          "BS"};
  for (const std::string& first : texts) {
    for (const std::string& second : texts) {
      SCOPED_TRACE("\"" + first.substr(0, 30) + "\" then \"" + second.substr(0, 30) + "\"");
      RecordText text;
      text.Assign(first);
      EXPECT_EQ(text.View(), first);
      RecordText copy = text;
      text.Assign(second);
      EXPECT_EQ(text.View(), second);
      EXPECT_EQ(copy.View(), first);
      copy = text;
      EXPECT_EQ(copy.View(), second);
      const RecordText& same = copy;
      copy = same;
      EXPECT_EQ(copy.View(), second);
      RecordText moved = std::move(copy);
      EXPECT_EQ(moved.View(), second);
      copy = text;  // a moved-from text takes a new one
      EXPECT_EQ(copy.View(), second);
      moved = std::move(text);
      EXPECT_EQ(moved.View(), second);
    }
  }
}

}  // namespace
