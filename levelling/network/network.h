// The levelling network: its points (the marks of the runs) and its
// observations (the sections between consecutive marks of a run).
#ifndef TOLVAREN_LEVELLING_NETWORK_NETWORK_H
#define TOLVAREN_LEVELLING_NETWORK_NETWORK_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Levelling {

// One section of a run: the height difference between two marks.
struct NetworkObservation {
  std::uint32_t from = 0;       // index into Network::points
  std::uint32_t to = 0;         // index into Network::points
  double heightDifference = 0;  // sum of the set-ups' differences, metres
  double length = 0;            // sum of the back and fore distances, metres
  std::uint32_t setups = 0;     // number of set-ups
  std::size_t file = 0;         // index into NetworkInput::files
  std::int32_t firstLine = 0;   // first line of its first set-up
  std::int32_t lastLine = 0;    // last line of its last set-up
  std::size_t run = 0;          // index into NetworkInput::runs
  std::size_t firstSetup = 0;   // index of its first set-up in the run
};

// A problem found while building or adjusting, with the file lines it is
// about (file is an index into NetworkInput::files; lines 0 when it is
// about no line).
struct NetworkWarning {
  std::size_t file = 0;
  std::int32_t firstLine = 0;
  std::int32_t lastLine = 0;
  std::string text;  // the whole message, the file named in it
};

struct Network {
  std::vector<std::string> files;   // as NetworkInput::files
  std::vector<std::string> points;  // mark names, each once
  std::vector<NetworkObservation> observations;
  std::vector<NetworkWarning> warnings;
};

}  // namespace Levelling

#endif
