// Fuzz target for the levelling network's builder and adjustment. The bytes
// describe runs of set-ups between a few point names (so that junctions,
// reused change point names, loops and unreduced set-ups all occur), the
// known points and the options. The network must hold together: every
// observation names existing points and set-ups, its sums are its set-ups'
// sums, its ends are its first back and last fore point. The adjustment
// must not fail, and its redundancy numbers lie between 0 and 1.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "levelling/network/adjust_network.h"
#include "levelling/network/build_network.h"
#include "levelling/network/spread_corrections.h"

namespace {

// The names are few so that runs often meet at the same point; a byte picks one by its remainder,
// so 13 gives "D".
const char* const kNames[] = {"A", "B", "C", "D", "J", "K", "TP1", "TP2", "TP3", "X"};
constexpr std::size_t kNameCount = sizeof kNames / sizeof kNames[0];

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  // Past the end it returns 0, so a set-up that the input cuts short is completed with zeros: fore
  // point "A", no rise and no distances.
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "network builder: %s\n", what);
  std::abort();
}

// Bytes up to 254 give 0 to 127 in steps of 0.5; 255 lets a negative distance reach the builder
// too.
double Distance(std::uint8_t byte) { return byte == 255 ? -1.0 : byte * 0.5; }

}  // namespace

// Nothing to prepare, but the replay program calls this function for whichever target it is linked
// with.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes bytes(data, size);
  // Bits 0 and 1 give the number of known points, bit 2 the free adjustment and bit 3 the
  // weighting: 0x0E means two points, free, weighted by set-ups.
  const std::uint8_t settings = bytes.Next();
  std::vector<Levelling::KnownHeight> known;
  for (int k = settings & 3; k > 0; --k) {
    // The same name may be drawn twice, and then has two different heights, such as 102 and 101.
    known.push_back({kNames[bytes.Next() % kNameCount], 100.0 + k});
  }
  Levelling::AdjustmentOptions options;
  options.free = (settings & 4) != 0;
  options.weighting = (settings & 8) != 0 ? Levelling::Weighting::kSetups : Levelling::Weighting::kDistance;

  Levelling::NetworkInput input;
  input.files = {"fuzz.sdr"};
  std::int32_t line = 1;
  while (!bytes.Empty() && input.runs.size() < 64) {
    const std::uint8_t head = bytes.Next();
    // A head byte below 0x40 starts a new run and any other continues the last one. The first
    // set-up must start one, since back() needs a run.
    if (input.runs.empty() || (head & 0xC0) == 0) input.runs.emplace_back();
    Levelling::LevelledRun& run = input.runs.back();
    Levelling::LevelledSetup setup;
    // Within a run, each set-up looks back to the point the last one looked forward to. Only a
    // run's first set-up reads a byte for this name, so it takes six bytes and the later ones
    // five.
    setup.backName = run.setups.empty() ? kNames[bytes.Next() % kNameCount] : run.setups.back().foreName;
    setup.foreName = kNames[bytes.Next() % kNameCount];
    const std::uint8_t rise = bytes.Next();
    // The byte 0x80 gives NaN; the others give -1.27 to 1.27.
    setup.heightDifference = rise == 0x80 ? std::nan("") : static_cast<std::int8_t>(rise) * 0.01;
    setup.backDistance = Distance(bytes.Next());
    setup.foreDistance = Distance(bytes.Next());
    setup.reduced = (head & 1) == 0;
    setup.firstLine = line;
    setup.lastLine = line + 1;
    line += 2;
    run.setups.push_back(setup);
  }

  const Levelling::Network network = Levelling::BuildNetwork(input, known);
  std::vector<bool> named(network.points.size(), false);
  for (const Levelling::NetworkObservation& o : network.observations) {
    // The indices are checked before the lines below use them. At least one set-up is required
    // because the last one is found by subtracting 1.
    Require(o.from < network.points.size() && o.to < network.points.size(), "an observation names no point");
    Require(o.run < input.runs.size(), "an observation names no run");
    const std::vector<Levelling::LevelledSetup>& setups = input.runs[o.run].setups;
    Require(o.setups > 0 && o.firstSetup + o.setups <= setups.size(), "an observation's set-ups are not its run's");
    double rise = 0;
    double length = 0;
    for (std::size_t k = o.firstSetup; k < o.firstSetup + o.setups; ++k) {
      Require(setups[k].reduced, "an unreduced set-up is in an observation");
      rise += setups[k].heightDifference;
      length += setups[k].backDistance + setups[k].foreDistance;
    }
    // Compared without a tolerance, so the builder has to add the same terms in the same order. A
    // NaN set-up inside an observation fails here as well, since NaN equals nothing.
    Require(rise == o.heightDifference && length == o.length, "an observation's sums are not its set-ups'");
    Require(network.points[o.from] == setups[o.firstSetup].backName, "an observation starts elsewhere");
    Require(network.points[o.to] == setups[o.firstSetup + o.setups - 1].foreName, "an observation ends elsewhere");
    named[o.from] = named[o.to] = true;
  }
  // A known point that no observation reaches must therefore not be among the network's points.
  for (bool used : named) Require(used, "a point of no observation");

  const Levelling::Adjustment adjustment = Levelling::AdjustNetwork(network, known, options, {{"A", 50.0}});
  for (const Levelling::AdjustedObservation& o : adjustment.observations) {
    if (!o.adjusted) continue;
    // The small margin above 1 allows for rounding; below 0 there is none.
    Require(o.redundancy >= 0 && o.redundancy <= 1 + 1e-6, "a redundancy number outside [0, 1]");
  }
  for (const Levelling::AdjustedPoint& point : adjustment.points) {
    // This holds for every point returned, even when the input had NaN rises or negative
    // distances.
    Require(std::isfinite(point.height) && std::isfinite(point.sdAprioriMm), "a height or sd that is not a number");
  }
  // The result is not looked at; the call is there so that a crash or a sanitizer report in it
  // shows up.
  Levelling::SpreadCorrections(input, network, adjustment, options.weighting);
  return 0;
}
