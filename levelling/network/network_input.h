// What the network is built from: the levelled runs as the reduction gives
// them, set-up by set-up, and the names of the points whose heights are
// known. Texts are views into the caller's records, which must outlive the
// input and the network built from it.
#ifndef TOLVAREN_LEVELLING_NETWORK_NETWORK_INPUT_H
#define TOLVAREN_LEVELLING_NETWORK_NETWORK_INPUT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Levelling {

// One instrument set-up of a run.
struct LevelledSetup {
  std::string_view backName;
  std::string_view foreName;
  double heightDifference = 0;  // fore - back, metres (paired: the mean of both pairs)
  double backDistance = 0;      // metres
  double foreDistance = 0;      // metres
  std::int32_t firstLine = 0;   // file lines of its first and last sight
  std::int32_t lastLine = 0;
  bool reduced = false;  // false: the reduction could not reduce it
};

// One run: its set-ups in the order they were levelled, the fore point of
// each being the back point of the next.
struct LevelledRun {
  std::size_t file = 0;  // index into NetworkInput::files
  std::vector<LevelledSetup> setups;
};

struct NetworkInput {
  std::vector<std::string_view> files;  // file names, for the warnings
  std::vector<LevelledRun> runs;
};

// A point's height, metres.
struct KnownHeight {
  std::string name;
  double height = 0;
};

}  // namespace Levelling

#endif
