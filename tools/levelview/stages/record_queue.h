// Hands records from one thread to a thread of their own, so that the next
// stage (the levelling, a writer) runs beside the one before instead of
// after each point. Records travel in batches; a fixed number of batches
// keeps memory bounded, and the feeding thread waits when all are full.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_RECORD_QUEUE_H
#define TOLVAREN_TOOLS_LEVELVIEW_RECORD_QUEUE_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/levelview/import/record_receiver.h"

namespace Levelview {

class RecordQueue final : public RecordReceiver {
 public:
  // Starts the writing thread, which passes every record on to `next` in
  // the order they came. Only that thread calls `next` until Drain returns.
  explicit RecordQueue(RecordReceiver& next);
  // Drains and stops the writing thread.
  ~RecordQueue();
  RecordQueue(const RecordQueue&) = delete;
  RecordQueue& operator=(const RecordQueue&) = delete;

  // Waits until `next` has had every record passed in so far. Called by the
  // thread that feeds the queue, or by another one while that thread is
  // idle. Throws what `next` threw on the queue's thread, if anything.
  void Drain();

  // The importing thread's side: each call is queued.
  void FileBegins(const FileHeading& file) override;
  void RunBegins(const RunHeading& run) override;
  void PointCommitted(const PointRecord& point) override;
  void RunEnds(const RunSummary& run) override;
  void Warning(const WarningRecord& warning) override;
  void FileEnds(const FileSummary& file) override;
  void FileFailed(const std::string& path, const std::string& message) override;

 private:
  enum class Kind : std::uint8_t { kFileBegins, kRunBegins, kPoint, kRunEnds, kWarning, kFileEnds, kFileFailed };
  struct Entry {
    Entry(Kind entryKind, std::uint32_t entryIndex) : kind(entryKind), index(entryIndex) {}
    Kind kind;
    std::uint32_t index;  // into the batch's list for that kind
  };
  struct Batch {
    std::vector<Entry> entries;
    std::vector<PointRecord> points;  // kept at their size, so names keep their room
    std::size_t pointCount = 0;
    std::vector<FileHeading> files;
    std::vector<RunHeading> runs;
    std::vector<RunSummary> runSummaries;
    std::vector<WarningRecord> warnings;
    std::vector<FileSummary> fileSummaries;
    std::vector<std::string> failures;  // path, message
    void Clear();
  };
  static constexpr std::size_t kPointsPerBatch = 2048;
  static constexpr std::size_t kEntriesPerBatch = 4 * kPointsPerBatch;
  static constexpr std::size_t kBatches = 4;

  void Add(Kind kind, std::size_t index);
  // Queues the batch being filled and takes a free one.
  void Submit();
  void WriteBatches();
  void Pass(Batch& batch);

  RecordReceiver& next_;
  std::vector<std::unique_ptr<Batch>> batches_;
  Batch* filling_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch*> full_;
  std::deque<Batch*> free_;
  bool writing_ = false;  // the writing thread holds a batch
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread writer_;
};

}  // namespace Levelview

#endif
