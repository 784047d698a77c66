// The receiver of the first pass of an adjustment: after the heights stage,
// it keeps of each reduced run what the network is built from (its set-ups
// with their point names, height differences and distances) and drops the
// rest. Point names are kept once each, however many set-ups name them.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_ADJUST_NETWORK_COLLECTOR_H
#define TOLVAREN_TOOLS_LEVELVIEW_ADJUST_NETWORK_COLLECTOR_H

#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "levelling/network/adjustment.h"
#include "levelling/network/network_input.h"
#include "tools/levelview/import/record_receiver.h"

namespace Levelview {

class NetworkCollector final : public RecordReceiver {
 public:
  // With the set-up weighting a missing distance does not matter; with the
  // distance weighting it leaves its section out.
  explicit NetworkCollector(Levelling::Weighting weighting) : weighting_(weighting) {}

  // The runs in the order they were reduced (texts owned by the collector).
  const Levelling::NetworkInput& Input() const { return input_; }
  // The start points of runs that start from a given height, for a free
  // network's approximate heights.
  const std::vector<Levelling::KnownHeight>& StartHeights() const { return startHeights_; }

  void FileBegins(const FileHeading& file) override;
  void RunBegins(const RunHeading& /*run*/) override {}
  void PointCommitted(const PointRecord& /*point*/) override {}
  void RunEnds(const RunSummary& run) override;
  void Warning(const WarningRecord& /*warning*/) override {}
  void FileEnds(const FileSummary& /*file*/) override {}
  void FileFailed(const std::string& /*path*/, const std::string& /*message*/) override {}

 private:
  std::string_view Kept(std::string_view name);

  Levelling::Weighting weighting_;
  Levelling::NetworkInput input_;
  std::deque<std::string> files_;
  std::unordered_set<std::string> names_;  // nodes stay where they are
  std::vector<Levelling::KnownHeight> startHeights_;
};

}  // namespace Levelview

#endif
