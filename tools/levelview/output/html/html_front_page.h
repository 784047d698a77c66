// The HTML report's first page: the job (its files, their job names and the
// texts of their notes), the report itself (date, levelview's version, the
// settings of the checks), and the overview: one row per run with its
// verdicts, linked to the run's section, the forward and return runs
// compared, and the adjustment's verdict. It is written once all files are
// through, before the run sections (HtmlWriter).
#ifndef TOLVAREN_TOOLS_LEVELVIEW_HTML_FRONT_PAGE_H
#define TOLVAREN_TOOLS_LEVELVIEW_HTML_FRONT_PAGE_H

#include <vector>

#include "levelling/double_runs.h"
#include "tools/levelview/output/html/html_output.h"
#include "tools/levelview/output/report_facts.h"
#include "tools/levelview/stages/job_overview_stage.h"

namespace Levelview {

// The run sections' ids are "run-1", "run-2", ... in the order of
// `overview.runs`.
void WriteHtmlFrontPage(HtmlOutput& html, const ReportFacts& facts, const JobOverview& overview,
                        const std::vector<DoubleRun>& doubleRuns);

}  // namespace Levelview

#endif
