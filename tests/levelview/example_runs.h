// The runs of a level file as the reduction takes them, read straight from
// the file's fixed columns: a stand-in, for the tests and the report demo, of
// what levelview gathers from an import.
#ifndef TOLVAREN_TESTS_LEVELVIEW_EXAMPLE_RUNS_H
#define TOLVAREN_TESTS_LEVELVIEW_EXAMPLE_RUNS_H

#include <string>
#include <vector>

#include "tools/levelview/reduction.h"

struct ExampleRun {
  std::string name;  // "<job> - <start point>", bytes as in the file
  Levelview::RunInput input;
};

// Reads the file at `path`: CR LF as LF, the first Ctrl-Z ends it; records
// 10 (job), 13 (a note with "LVProcess:" and a paired order after column 12
// turns the paired flag on), 61 (run start: name columns 4-7, height 24-33,
// zero or none meaning no height) and 63 (sight: name 4-7, reading 8-17,
// distance 18-27, label 28-43; a comma is a decimal mark). Sights before any
// run start form a run of their own. Throws std::runtime_error when the file
// cannot be read.
std::vector<ExampleRun> ReadExampleRuns(const std::string& path);

#endif
