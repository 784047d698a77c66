/*
 * Turns the collected runs into adjusted heights in three dependent steps: build the network,
 * adjust it, spread the corrections back over the runs. The warnings of the first two steps can
 * then be read from the result.
 */
#include "tools/levelview/adjust/network_adjustment.h"

#include "levelling/network/adjust_network.h"
#include "levelling/network/build_network.h"

namespace Levelview {

NetworkAdjustment AdjustCollected(const NetworkCollector& collected, const KnownHeights& known,
                                  const Levelling::AdjustmentOptions& options) {
  std::vector<Levelling::KnownHeight> fixed;
  fixed.reserve(known.size());
  for (const auto& [name, height] : known) fixed.push_back({name, height.height});
  NetworkAdjustment result;
  result.network = Levelling::BuildNetwork(collected.Input(), fixed);
  result.adjustment = Levelling::AdjustNetwork(result.network, fixed, options, collected.StartHeights());
  // Needs the same input the network was built from, since the heights are kept per reduced run
  // and set-up in that order.
  result.heights =
      Levelling::SpreadCorrections(collected.Input(), result.network, result.adjustment, options.weighting);
  return result;
}

std::vector<std::string> AdjustmentWarnings(const NetworkAdjustment& result) {
  std::vector<std::string> lines;
  // Building warnings come first, reduced to their text; the adjustment's are plain strings
  // already.
  for (const Levelling::NetworkWarning& warning : result.network.warnings) lines.push_back(warning.text);
  for (const std::string& warning : result.adjustment.warnings) lines.push_back(warning);
  return lines;
}

}  // namespace Levelview
