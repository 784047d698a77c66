// The table output's closing overview, once all files are through: a row per
// run with its verdicts (closing misclosure against its allowed size, known
// points along it, accumulated imbalance, largest pair spread, warnings),
// the forward and return runs compared, and the adjustment's verdict.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_OVERVIEW_TABLE_H
#define TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_OVERVIEW_TABLE_H

#include <vector>

#include "levelling/double_runs.h"
#include "tools/levelview/output/output_buffer.h"
#include "tools/levelview/output/report_facts.h"
#include "tools/levelview/stages/job_overview_stage.h"

namespace Levelview {

void WriteOverviewTable(OutputBuffer& out, const ReportFacts& facts, const JobOverview& overview,
                        const std::vector<DoubleRun>& doubleRuns);

}  // namespace Levelview

#endif
