// Networks for the tests: a table of height differences between named
// points, each made a run of one set-up (its length split between the back
// and fore sight), built into a network as levelview's runs would be.
#ifndef TOLVAREN_TESTS_LEVELLING_NETWORK_TEST_NETWORKS_H
#define TOLVAREN_TESTS_LEVELLING_NETWORK_TEST_NETWORKS_H

#include <cstdint>
#include <string>
#include <vector>

#include "levelling/network/build_network.h"
#include "levelling/network/network_input.h"

namespace Levelling {

struct Section {
  std::string from;
  std::string to;
  double heightDifference;  // metres
  double lengthKm;
};

// The runs of `sections` (which must outlive them), one per section, its
// set-up at lines 10·(i+1) and 10·(i+1)+1 of "net.sdr".
inline NetworkInput RunsOf(const std::vector<Section>& sections) {
  NetworkInput input;
  input.files = {"net.sdr"};
  for (std::size_t i = 0; i < sections.size(); ++i) {
    LevelledSetup setup;
    setup.backName = sections[i].from;
    setup.foreName = sections[i].to;
    setup.heightDifference = sections[i].heightDifference;
    setup.backDistance = setup.foreDistance = sections[i].lengthKm * 500.0;
    setup.firstLine = static_cast<std::int32_t>(10 * (i + 1));
    setup.lastLine = setup.firstLine + 1;
    setup.reduced = true;
    input.runs.push_back(LevelledRun{0, {setup}});
  }
  return input;
}

inline std::size_t PointIndex(const Network& network, const std::string& name) {
  for (std::size_t p = 0; p < network.points.size(); ++p) {
    if (network.points[p] == name) return p;
  }
  return network.points.size();
}

}  // namespace Levelling

#endif
