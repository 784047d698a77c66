// One run as the levelling makes it: what was reduced, the reduction and the
// surveyor's checks of it, with the settings they were made with. Every
// output shows a run from this.
#ifndef TOLVAREN_LEVELLING_REDUCED_RUN_H
#define TOLVAREN_LEVELLING_REDUCED_RUN_H

#include <string>
#include <vector>

#include "levelling/reduction.h"
#include "levelling/run_checks.h"

namespace Levelview {

struct ReducedRun {
  std::string file;  // the level file, as given on the command line
  std::string name;  // the run's name ("" for points before the first run name)
  RunInput input;    // the reduction's input, texts in UTF-8
  RunReduction reduction;
  RunChecks checks;
  CheckSettings settings;  // for the tolerance and imbalance limit shown
  // Warnings about the run's lines besides the reduction's own (for example
  // from reading the file); shown with them, in line order.
  std::vector<ReductionWarning> otherWarnings;
};

}  // namespace Levelview

#endif
