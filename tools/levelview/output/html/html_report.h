// The HTML report: one self-contained page (inline CSS and SVG, nothing
// fetched, no script) that shows per run its summary, the heights of its
// points, its set-ups, a height profile and its warnings with their lines.
//
// The page is written piece by piece as runs become ready (HtmlWriter in
// html_writer.h): WriteHtmlReportBegin, WriteHtmlReportRun for each run,
// WriteHtmlReportEnd.
// All texts are UTF-8 and are escaped here.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_HTML_REPORT_H
#define TOLVAREN_TOOLS_LEVELVIEW_HTML_REPORT_H

#include <cstddef>
#include <string_view>

#include "levelling/reduced_run.h"
#include "tools/levelview/output/html/html_output.h"

namespace Levelview {

// Writes the page's start: document head with its style, and a heading
// `title`.
void WriteHtmlReportBegin(HtmlOutput& html, std::string_view title);

// Writes one run's section. `number` is the run's number as the other
// formats show it; the section's id is "run-ANCHOR", which the overview
// links to (`anchor` counts the report's runs from 1).
void WriteHtmlReportRun(HtmlOutput& html, const ReducedRun& run, std::size_t number, std::size_t anchor);

// Writes the page's end.
void WriteHtmlReportEnd(HtmlOutput& html);

}  // namespace Levelview

#endif
