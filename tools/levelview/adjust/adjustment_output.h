// The adjustment as each output format shows it after the runs: the global
// figures with the test's verdict, the points and the observations with the
// suspect marked. Figures that are not finite numbers never appear: they
// are null in JSON and empty elsewhere.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_ADJUST_ADJUSTMENT_OUTPUT_H
#define TOLVAREN_TOOLS_LEVELVIEW_ADJUST_ADJUSTMENT_OUTPUT_H

#include <string>

#include "tools/levelview/adjust/network_adjustment.h"
#include "tools/levelview/output/output_buffer.h"

namespace Levelview {

// JSON Lines: an "adjusted_point" object per network point, an
// "adjusted_observation" object per observation, one "adjustment" object.
void WriteAdjustmentJson(OutputBuffer& out, const NetworkAdjustment& result);

// The table: a section with the global figures, the points, the observations.
void WriteAdjustmentTable(OutputBuffer& out, const NetworkAdjustment& result);

// The global test's verdict and the data snooping's suspect in words, as
// the table and the page give them (for the report's overview too).
std::string AdjustmentVerdictText(const NetworkAdjustment& result);
std::string AdjustmentSuspectText(const NetworkAdjustment& result);

// HTML: a section (inside the report's body) with the verdict first, the
// tables, and a plot of the standardized residuals against the critical value.
void WriteAdjustmentHtml(OutputBuffer& out, const NetworkAdjustment& result);

}  // namespace Levelview

#endif
