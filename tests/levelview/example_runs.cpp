/*
 * Turns the text of a level file into runs in one pass, each line going by its two-character code
 * to the branch that handles it. A run start appends a run and a sight joins the last one, so the
 * order of the lines decides what belongs together. The job name and the paired flag carry over
 * from line to line.
 */
#include "tests/levelview/example_runs.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "tools/levelview/known_heights.h"

namespace {

std::string_view Field(std::string_view line, std::size_t column, std::size_t width) {
  // Without this, substr would throw on a line that ends before the column; a field cut short by
  // the line's end is returned as far as it goes.
  if (column >= line.size()) return {};
  return line.substr(column, width);
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

std::optional<double> Value(std::string_view field) {
  std::string text = Trimmed(field);
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  return Levelview::ParseDecimal(text);
}

bool SetsPairedOrder(std::string_view line) {
  const std::size_t at = line.find("LVProcess:");
  if (at == std::string_view::npos) return false;
  // The callers' lines open with a two-character code, so the match is at 2 or later and at + 10
  // stays within the line.
  const std::string_view rest = line.substr(std::max<std::size_t>(at + 10, 12));
  for (std::string_view order : {"BFFB", "FBBF", "BFBF", "BBFF", "FFBB"}) {
    if (rest.find(order) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

std::vector<ExampleRun> ReadExampleRuns(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::stringstream buffer;
  buffer << file.rdbuf();
  std::string text = buffer.str();
  text = text.substr(0, text.find('\x1a'));

  std::vector<ExampleRun> runs;
  std::string job;
  bool paired = false;
  std::int32_t lineNumber = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view code = Field(line, 0, 2);
    if (code == "10") {
      job = Trimmed(Field(line, 4, std::string::npos));
    } else if (code == "00" || code == "06" || code == "13") {
      paired = paired || SetsPairedOrder(line);
    } else if (code == "61") {
      ExampleRun run;
      run.input.startLine = lineNumber;
      run.input.startName = Trimmed(Field(line, 4, 4));
      run.input.startHeight = Value(Field(line, 24, 10));
      if (run.input.startHeight == 0.0) run.input.startHeight.reset();
      run.name = job.empty() ? run.input.startName : job + " - " + run.input.startName;
      runs.push_back(std::move(run));
    } else if (code == "63") {
      if (runs.empty()) runs.emplace_back();
      runs.back().input.sights.push_back({lineNumber, Trimmed(Field(line, 4, 4)), std::string(Field(line, 28, 16)),
                                          Value(Field(line, 8, 10)), Value(Field(line, 18, 10))});
    }
    // Copied after every line, so a note below a run's start still reaches that run, while earlier
    // runs keep what they had.
    if (!runs.empty()) runs.back().input.pairedFlag = paired;
  }
  return runs;
}
