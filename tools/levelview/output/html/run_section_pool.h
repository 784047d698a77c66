// Writes the report's run sections on threads of their own and hands them
// to the output in the order they were queued, so that a report of many
// runs is written by several cores at once. A run's section depends on its
// reduced run alone (WriteHtmlReportRun), which the queue shares.
//
// Memory stays bounded: at most kMostQueued sections, holding at most
// kMostQueuedSights sights together, wait at once; Queue writes the oldest
// out first to make room. A run longer than that is written straight to the
// output by the caller, once the sections before it are out.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_HTML_RUN_SECTION_POOL_H
#define TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_HTML_RUN_SECTION_POOL_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "levelling/reduced_run.h"
#include "tools/levelview/output/output_buffer.h"

namespace Levelview {

class RunSectionPool {
 public:
  static constexpr std::size_t kMostQueued = 16;
  static constexpr std::size_t kMostQueuedSights = 8192;

  // Starts `threads` threads (at least one) that write sections for `out`.
  RunSectionPool(OutputBuffer& out, std::size_t threads);
  // Stops the threads; sections not yet written out are dropped.
  ~RunSectionPool();
  RunSectionPool(const RunSectionPool&) = delete;
  RunSectionPool& operator=(const RunSectionPool&) = delete;

  // Queues the section of `run` (WriteHtmlReportRun's `number` and
  // `anchor`). Called by one thread, the writer's, as are WriteAll and the
  // destructor.
  void Queue(std::shared_ptr<const ReducedRun> run, std::size_t number, std::size_t anchor);
  // Writes every queued section to the output in order, each once it is
  // ready. Throws what writing a section threw.
  void WriteAll();

 private:
  struct Section;

  void WriteOldest();
  void WriteSections();  // a pool thread's loop

  OutputBuffer& out_;
  std::deque<std::unique_ptr<Section>> queued_;  // in order; the writer's alone
  std::vector<std::unique_ptr<Section>> spare_;  // written out, their room kept
  std::size_t queuedSights_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Section*> waiting_;  // queued, not yet taken by a thread
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace Levelview

#endif
