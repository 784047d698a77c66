/*
 * Run sections are rendered on pool threads into buffers in memory, and the writer's thread
 * appends these to the output in the order of queueing. Each queued Section is owned by queued_,
 * while waiting_ lends a plain pointer to the thread that will render it. The mutex guards
 * waiting_, stopping_ and the done flags; one condition variable serves both the idle threads and
 * the writer waiting for its oldest section.
 */
#include "tools/levelview/output/html/run_section_pool.h"

#include <exception>
#include <utility>

#include "tools/levelview/output/html/html_output.h"
#include "tools/levelview/output/html/html_report.h"
#include "tools/levelview/stages/writing_thread.h"

namespace Levelview {

struct RunSectionPool::Section {
  std::shared_ptr<const ReducedRun> run;
  std::size_t number = 0;
  std::size_t anchor = 0;
  std::size_t sights = 0;
  OutputBuffer text;  // in memory
  bool done = false;  // guarded by the pool's mutex
  std::exception_ptr failure;
};

RunSectionPool::RunSectionPool(OutputBuffer& out, std::size_t threads) : out_(out) {
  if (threads == 0) threads = 1;
  for (std::size_t i = 0; i < threads; ++i) threads_.push_back(StartWritingThread([this] { WriteSections(); }));
}

RunSectionPool::~RunSectionPool() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void RunSectionPool::Queue(std::shared_ptr<const ReducedRun> run, std::size_t number, std::size_t anchor) {
  const std::size_t sights = run->input.sights.size();
  if (sights > kMostQueuedSights) {
    WriteAll();
    HtmlOutput html(out_);
    WriteHtmlReportRun(html, *run, number, anchor);
    html.EndRecord();
    return;
  }
  // With 8000 sights queued, a run of 300 would make 8300, over 8192, so the oldest goes out
  // first. An empty queue has room for this run, as longer ones returned above.
  while (!queued_.empty() && (queued_.size() >= kMostQueued || queuedSights_ + sights > kMostQueuedSights)) {
    WriteOldest();
  }
  std::unique_ptr<Section> section;
  if (spare_.empty()) {
    section = std::make_unique<Section>();
  } else {
    section = std::move(spare_.back());
    spare_.pop_back();
  }
  section->run = std::move(run);
  section->number = number;
  section->anchor = anchor;
  section->sights = sights;
  section->done = false;
  section->failure = nullptr;
  section->text.Clear();
  queuedSights_ += sights;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    waiting_.push_back(section.get());
  }
  queued_.push_back(std::move(section));
  // Waking one is enough: the writer, the other possible waiter, is the caller here.
  changed_.notify_one();
}

void RunSectionPool::WriteAll() {
  while (!queued_.empty()) WriteOldest();
}

void RunSectionPool::WriteOldest() {
  std::unique_ptr<Section> section = std::move(queued_.front());
  queued_.pop_front();
  queuedSights_ -= section->sights;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&section] { return section->done; });
  }
  section->run.reset();
  const std::exception_ptr failure = section->failure;
  if (!failure) {
    out_.Append(section->text.Text());
    out_.EndRecord();
  }
  section->text.Clear();
  spare_.push_back(std::move(section));
  // Rethrown last, when the section has left the queue and its buffer is spare again, so the
  // sections behind it can still be written.
  if (failure) std::rethrow_exception(failure);
}

void RunSectionPool::WriteSections() {
  for (;;) {
    Section* section = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
      // Tested before waiting_, so stopping abandons the sections not yet begun.
      if (stopping_) return;
      section = waiting_.front();
      waiting_.pop_front();
    }
    try {
      HtmlOutput html(section->text);
      WriteHtmlReportRun(html, *section->run, section->number, section->anchor);
    } catch (...) {
      // An exception leaving a thread's function would end the program, so it is kept for
      // WriteOldest, which reads it after seeing done under the mutex.
      section->failure = std::current_exception();
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      section->done = true;
    }
    // Wakes all, since a single wake-up could reach an idle pool thread and leave the writer
    // asleep.
    changed_.notify_all();
  }
}

}  // namespace Levelview
