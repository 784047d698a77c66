/*
 * Collects the marks of all runs before cutting any of them, because a change point of the first
 * run can be a junction only through the start or end of a later one. A Builder then walks the
 * runs in input order, closes a section at each mark, and adds either an observation or a warning
 * to the one Network it owns. Points are numbered when a kept section first names them, so a mark
 * that no kept section touches is absent from the network.
 */
#include "levelling/network/build_network.h"

#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Levelling {
namespace {

using NameSet = std::unordered_set<std::string_view>;

// Whether a set-up's figures can enter an observation, and if not, why.
const char* SetupFault(const LevelledSetup& setup) {
  // The first fault found is the one reported, and its words finish the sentence that WarnLeftOut
  // ends with "is".
  if (!setup.reduced) return "not reduced";
  if (!std::isfinite(setup.heightDifference)) return "without a height difference";
  if (!std::isfinite(setup.backDistance) || !std::isfinite(setup.foreDistance) || setup.backDistance < 0 ||
      setup.foreDistance < 0) {
    return "without valid sight distances";
  }
  return nullptr;
}

// The names that are marks wherever they stand in a run: known points and
// the start and end points of every run.
NameSet MarkNames(const NetworkInput& input, const std::vector<KnownHeight>& known) {
  NameSet names;
  for (const KnownHeight& point : known) names.insert(point.name);
  for (const LevelledRun& run : input.runs) {
    // An empty run has no first or last set-up to take a name from; AddRun makes no section of it
    // either.
    if (run.setups.empty()) continue;
    names.insert(run.setups.front().backName);
    names.insert(run.setups.back().foreName);
  }
  return names;
}

std::string FileName(const NetworkInput& input, std::size_t file) {
  // A file index beyond the list still gives a usable message: index 2 becomes "file 3".
  return file < input.files.size() ? std::string(input.files[file]) : "file " + std::to_string(file + 1);
}

class Builder {
 public:
  Builder(const NetworkInput& input, const NameSet& marks) : input_(input), marks_(marks) {}

  void AddRun(std::size_t runIndex) {
    const LevelledRun& run = input_.runs[runIndex];
    std::size_t sectionStart = 0;
    for (std::size_t k = 0; k < run.setups.size(); ++k) {
      const bool last = k + 1 == run.setups.size();
      // The last set-up closes a section whether or not its name is looked up, so no set-up is
      // left over. With fore points TP1, B, TP2, C and B a mark, the sections are [0, 2) and [2,
      // 4).
      if (last || marks_.count(run.setups[k].foreName) != 0) {
        AddSection(runIndex, sectionStart, k + 1);
        sectionStart = k + 1;
      }
    }
  }

  void SetFiles(const std::vector<std::string_view>& files) { network_.files.assign(files.begin(), files.end()); }

  // Moves the network out, so this must be the last call on the builder.
  Network Take() { return std::move(network_); }

 private:
  std::uint32_t PointIndex(std::string_view name) {
    // The size before appending is the index the new name will get, which keeps indices_ and
    // network_.points in step; a name already seen keeps its first index.
    auto [entry, added] = indices_.try_emplace(name, static_cast<std::uint32_t>(network_.points.size()));
    if (added) network_.points.emplace_back(name);
    return entry->second;
  }

  // Set-ups [begin, end) of run `runIndex`, from mark to mark.
  void AddSection(std::size_t runIndex, std::size_t begin, std::size_t end) {
    const LevelledRun& run = input_.runs[runIndex];
    const LevelledSetup& first = run.setups[begin];
    const LevelledSetup& last = run.setups[end - 1];
    NetworkObservation observation;
    observation.file = run.file;
    observation.firstLine = first.firstLine;
    observation.lastLine = last.lastLine;
    observation.run = runIndex;
    observation.firstSetup = begin;
    observation.setups = static_cast<std::uint32_t>(end - begin);
    for (std::size_t k = begin; k < end; ++k) {
      const LevelledSetup& setup = run.setups[k];
      if (const char* fault = SetupFault(setup)) {
        WarnLeftOut(observation, setup, fault, first.backName, last.foreName);
        // Leaves before PointIndex is called, so a faulty section adds no points and its partial
        // sums are dropped with the local observation.
        return;
      }
      observation.heightDifference += setup.heightDifference;
      observation.length += setup.backDistance + setup.foreDistance;
    }
    observation.from = PointIndex(first.backName);
    observation.to = PointIndex(last.foreName);
    network_.observations.push_back(observation);
  }

  void WarnLeftOut(const NetworkObservation& section, const LevelledSetup& setup, const char* fault,
                   std::string_view from, std::string_view to) {
    NetworkWarning warning;
    warning.file = section.file;
    warning.firstLine = section.firstLine;
    warning.lastLine = section.lastLine;
    warning.text = FileName(input_, section.file) + ":" + std::to_string(section.firstLine) + "-" +
                   std::to_string(section.lastLine) + ": warning: the section from " + std::string(from) + " to " +
                   std::string(to) + " is left out of the network: its set-up at lines " +
                   std::to_string(setup.firstLine) + "-" + std::to_string(setup.lastLine) + " is " + fault;
    network_.warnings.push_back(std::move(warning));
  }

  const NetworkInput& input_;
  const NameSet& marks_;
  // Keys are views of the names in the input, not of the strings in network_.points, which can
  // move as that vector grows.
  std::unordered_map<std::string_view, std::uint32_t> indices_;
  Network network_;
};

}  // namespace

Network BuildNetwork(const NetworkInput& input, const std::vector<KnownHeight>& known) {
  const NameSet marks = MarkNames(input, known);
  Builder builder(input, marks);
  builder.SetFiles(input.files);
  for (std::size_t run = 0; run < input.runs.size(); ++run) builder.AddRun(run);
  return builder.Take();
}

}  // namespace Levelling
