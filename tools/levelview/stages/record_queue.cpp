/*
 * Passes records from the feeding thread to next_ on a writing thread, through batches that
 * circulate between the two. The feeding thread fills filling_ without a lock; Submit moves it to
 * full_, WriteBatches takes it from there, replays its entries through Pass and returns it to
 * free_. A batch is thus with one side at a time, and mutex_ guards only the two lists, the flags
 * and failure_. Drain waits until the writer is idle and rethrows a stored exception.
 */
#include "tools/levelview/stages/record_queue.h"

#include "tools/levelview/stages/writing_thread.h"

namespace Levelview {

void RecordQueue::Batch::Clear() {
  entries.clear();
  pointCount = 0;
  files.clear();
  runs.clear();
  runSummaries.clear();
  warnings.clear();
  fileSummaries.clear();
  failures.clear();
}

RecordQueue::RecordQueue(RecordReceiver& next) : next_(next) {
  for (std::size_t i = 0; i < kBatches; ++i) {
    batches_.push_back(std::make_unique<Batch>());
    batches_.back()->points.resize(kPointsPerBatch);
    // The first batch is the one being filled, so three of the four start out free.
    if (i > 0) free_.push_back(batches_.back().get());
  }
  filling_ = batches_.front().get();
  // Signals stay with the importing thread (writing_thread.h).
  writer_ = StartWritingThread([this] { WriteBatches(); });
}

RecordQueue::~RecordQueue() {
  try {
    Drain();
  } catch (...) {
    // Reported by an earlier Drain, or lost with the program's end.
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so the writer cannot miss it between testing its condition and going to
    // sleep.
    stopping_ = true;
  }
  changed_.notify_all();
  writer_.join();
}

void RecordQueue::Drain() {
  Submit();
  std::unique_lock<std::mutex> lock(mutex_);
  // A batch being written is in neither list, so an empty full_ alone does not mean that next_ is
  // done.
  changed_.wait(lock, [this] { return full_.empty() && !writing_; });
  if (failure_) {
    const std::exception_ptr failure = failure_;
    failure_ = nullptr;
    std::rethrow_exception(failure);
  }
}

void RecordQueue::Add(Kind kind, std::size_t index) {
  filling_->entries.emplace_back(kind, static_cast<std::uint32_t>(index));
  // A file of warnings and no points fills batches too.
  if (filling_->entries.size() >= kEntriesPerBatch) Submit();
}

void RecordQueue::Submit() {
  if (filling_->entries.empty()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  full_.push_back(filling_);
  changed_.notify_all();
  changed_.wait(lock, [this] { return !free_.empty(); });
  filling_ = free_.front();
  free_.pop_front();
}

void RecordQueue::WriteBatches() {
  for (;;) {
    Batch* batch = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !full_.empty() || stopping_; });
      // Stopping takes effect only once full_ is empty, so batches queued before it are still
      // written.
      if (full_.empty()) return;
      batch = full_.front();
      full_.pop_front();
      writing_ = true;
    }
    try {
      Pass(*batch);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex_);
      // The first failure is kept until Drain; the rest of the failing batch is skipped, but later
      // batches are still passed on.
      if (!failure_) failure_ = std::current_exception();
    }
    batch->Clear();
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      free_.push_back(batch);
      writing_ = false;
    }
    changed_.notify_all();
  }
}

void RecordQueue::Pass(Batch& batch) {
  for (const Entry& entry : batch.entries) {
    switch (entry.kind) {
      case Kind::kFileBegins:
        next_.FileBegins(batch.files[entry.index]);
        break;
      case Kind::kRunBegins:
        next_.RunBegins(batch.runs[entry.index]);
        break;
      case Kind::kPoint:
        next_.PointCommitted(batch.points[entry.index]);
        break;
      case Kind::kRunEnds:
        next_.RunEnds(batch.runSummaries[entry.index]);
        break;
      case Kind::kWarning:
        next_.Warning(batch.warnings[entry.index]);
        break;
      case Kind::kFileEnds:
        next_.FileEnds(batch.fileSummaries[entry.index]);
        break;
      case Kind::kFileFailed:
        next_.FileFailed(batch.failures[entry.index], batch.failures[entry.index + 1]);
        break;
    }
  }
}

void RecordQueue::FileBegins(const FileHeading& file) {
  filling_->files.push_back(file);
  Add(Kind::kFileBegins, filling_->files.size() - 1);
}

void RecordQueue::RunBegins(const RunHeading& run) {
  filling_->runs.push_back(run);
  Add(Kind::kRunBegins, filling_->runs.size() - 1);
}

void RecordQueue::PointCommitted(const PointRecord& point) {
  // A full batch goes off before the write: with 2048 points held, index 2048 would lie past the
  // end of points.
  if (filling_->pointCount == kPointsPerBatch) Submit();
  filling_->points[filling_->pointCount] = point;
  // The count is raised before Add runs, which may submit the batch and switch filling_ to
  // another.
  Add(Kind::kPoint, filling_->pointCount++);
}

void RecordQueue::RunEnds(const RunSummary& run) {
  filling_->runSummaries.push_back(run);
  Add(Kind::kRunEnds, filling_->runSummaries.size() - 1);
}

void RecordQueue::Warning(const WarningRecord& warning) {
  filling_->warnings.push_back(warning);
  Add(Kind::kWarning, filling_->warnings.size() - 1);
}

void RecordQueue::FileEnds(const FileSummary& file) {
  filling_->fileSummaries.push_back(file);
  Add(Kind::kFileEnds, filling_->fileSummaries.size() - 1);
  Submit();
}

void RecordQueue::FileFailed(const std::string& path, const std::string& message) {
  filling_->failures.push_back(path);
  filling_->failures.push_back(message);
  // Both texts are in before Add, so they share a batch; the index is the path's, with the message
  // right after it.
  Add(Kind::kFileFailed, filling_->failures.size() - 2);
  Submit();
}

}  // namespace Levelview
