/*
 * Writes the opening part of the report in a fixed order, each helper appending straight to the
 * same HtmlOutput. The helpers are not self-contained: the div that Job opens is closed by Facts,
 * and the one that RunTable opens is closed at the end of WriteHtmlFrontPage, so a helper can't be
 * moved or dropped alone. Links to runs are built from positions in the overview's run list, which
 * therefore has to keep the order in which the run sections are numbered. Optional values mean
 * "not known" or "not checked" and get a dash, a blank or a grey badge instead of a number.
 */
#include "tools/levelview/output/html/html_front_page.h"

#include <algorithm>
#include <string>

namespace Levelview {
namespace {

// Goes through each file's notes twice: first for the job names, which share one cell, then for
// the other notes, which become a list with their line numbers.
void Job(HtmlOutput& html, const JobOverview& overview) {
  html << "<div class=\"job\">\n<h2>Job</h2>\n<table class=\"files\"><thead><tr><th>File</th><th>Job</th>"
          "<th>Runs</th><th>Notes</th></tr></thead><tbody>";
  for (const FileOverview& file : overview.files) {
    html << "<tr><td>" << Escaped{file.path} << "</td><td>";
    // Holds pointers into the overview's notes, so no text is copied; they stay valid because the
    // overview isn't changed here. Job names keep the order of first appearance: "A", "B", "A"
    // gives A and B on two lines.
    std::vector<const std::string*> jobs;
    for (const FileNote& note : file.notes) {
      if (!note.job || note.text.empty()) continue;
      const bool seen =
          std::any_of(jobs.begin(), jobs.end(), [&](const std::string* job) { return *job == note.text; });
      if (!seen) jobs.push_back(&note.text);
    }
    for (const std::string* job : jobs) {
      // Compares addresses, not texts: only the first entry is the front one, so a break goes
      // between names and none before the first.
      if (job != jobs.front()) html << "<br>";
      html << Escaped{*job};
    }
    html << "</td><td class=\"n\">" << file.runs << "</td><td>";
    if (!file.failure.empty()) {
      html << "<span class=\"outside-text\">not imported: " << Escaped{file.failure} << "</span>";
    }
    // The list is opened by the first note that is no job name and closed only if it was opened,
    // so a file without such notes gets no empty list.
    bool anyNote = false;
    for (const FileNote& note : file.notes) {
      if (note.job) continue;
      // The two literals have different lengths, so the choice between them is a plain char
      // pointer, for which no piece exists; Markup carries it.
      html << Markup{anyNote ? "" : "<ul class=\"notes\">"} << "<li><span class=\"line\">line " << note.line
           << "</span>" << Escaped{note.text} << "</li>";
      anyNote = true;
    }
    if (anyNote) html << "</ul>";
    if (file.notesLeftOut > 0) html << "<span class=\"note\">and " << file.notesLeftOut << " more</span>";
    if (file.cancelled) html << "<span class=\"outside-text\">import cancelled: incomplete</span>";
    html << "</td></tr>";
  }
  html << "</tbody></table>\n";
}

// Ends with the closing tag of the div that Job opened.
void Facts(HtmlOutput& html, const ReportFacts& facts) {
  html << "<table class=\"summary facts\"><tr><th>Report made</th><td>" << Escaped{facts.date}
       << "</td></tr><tr><th>By</th><td>levelview " << Escaped{facts.version} << "</td></tr>";
  for (const auto& [name, value] : facts.settings) {
    html << "<tr><th>" << Escaped{name} << "</th><td>" << Escaped{value} << "</td></tr>";
  }
  html << "</table>\n</div>\n";
}

// A verdict cell: within, outside or not checked.
void VerdictCell(HtmlOutput& html, const std::optional<bool>& within) {
  // Tests for a value before reading it: an empty optional means the check was not made, which is
  // neither a pass nor a failure.
  if (!within) {
    html << "<td><span class=\"badge unchecked\">not checked</span></td>";
  } else if (*within) {
    html << "<td><span class=\"badge within\">within</span></td>";
  } else {
    html << "<td><span class=\"badge outside\">outside</span></td>";
  }
}

// Comparing the optional with false holds only for a verdict of "outside"; a run that was not
// checked is not flagged for that alone. Writing !run.withinTolerance instead would flag the
// unchecked runs and miss the failed ones.
bool Flagged(const RunOverview& run) {
  return run.withinTolerance == false || run.knownPointsOutside > 0 || run.accumulatedImbalanceExceeded ||
         run.imbalancesExceeded > 0 || run.spreadsExceeded > 0 || run.warnings > 0;
}

void RunTable(HtmlOutput& html, const JobOverview& overview) {
  html << "<div class=\"overview\">\n<h2>Overview</h2>\n";
  if (overview.runs.empty()) {
    html << "<p class=\"note\">No run was reduced.</p>\n";
    // Returns with the div still open, as the full path does; WriteHtmlFrontPage closes it in both
    // cases.
    return;
  }
  html << "<table class=\"overview\"><thead><tr><th>Run</th><th>From → to</th><th>Closes</th>"
          "<th>Misclosure / allowed (mm)</th><th>Known points</th><th>Imbalance, accumulated (m)</th>"
          "<th>Pair spread, largest (mm)</th><th>Warnings</th></tr></thead><tbody>";
  for (std::size_t i = 0; i < overview.runs.size(); ++i) {
    const RunOverview& run = overview.runs[i];
    // The link's target is the run's place in the list counted from 1, while run.number is only
    // shown as text; the two may differ.
    html << Markup{Flagged(run) ? "<tr class=\"flagged\">" : "<tr>"} << "<td><a href=\"#run-" << (i + 1) << "\">"
         << Escaped{run.file} << " · Run " << run.number << "</a>";
    if (!run.name.empty()) html << "<br><span class=\"note\">" << Escaped{run.name} << "</span>";
    html << "</td><td class=\"marks\">";
    if (run.ends.heightChange) {
      html << Escaped{run.ends.from} << " → " << Escaped{run.ends.to};
    } else {
      html << "–";
    }
    html << "</td>";
    VerdictCell(html, run.withinTolerance);
    html << "<td class=\"n\">";
    // Both values are in metres and written in millimetres: 0.0021 and 0.004 give "+2.1 / ±4.0".
    if (run.misclosure) html << SignedMillimetres{*run.misclosure};
    if (run.allowed) html << " / ±" << Millimetres{*run.allowed};
    if (!run.misclosure) html << "–";
    html << "</td><td class=\"n\">";
    // A dash says that there was nothing to compare, so that it isn't read as a count of zero.
    if (run.knownPoints == 0) html << "–";
    if (run.knownPoints > 0) {
      html << run.knownPoints;
      if (run.knownPointsOutside > 0)
        html << " <span class=\"outside-text\">(" << run.knownPointsOutside << " outside)</span>";
    }
    // The previous cell's end and this cell's start are one piece because the start depends on the
    // flag. Only the accumulated imbalance colours the cell; single set-ups over their limit are
    // counted in it without colouring it.
    html << Markup{run.accumulatedImbalanceExceeded ? "</td><td class=\"n flagged\">" : "</td><td class=\"n\">"};
    if (run.accumulatedImbalance) {
      html << Decimal{*run.accumulatedImbalance, 2};
    } else {
      html << "–";
    }
    if (run.imbalancesExceeded > 0) {
      html << " <span class=\"outside-text\">(" << run.imbalancesExceeded
           << Markup{run.imbalancesExceeded == 1 ? " set-up over)" : " set-ups over)"} << "</span>";
    }
    html << Markup{run.spreadsExceeded > 0 ? "</td><td class=\"n flagged\">" : "</td><td class=\"n\">"};
    if (run.largestSpreadMm) {
      // Already in millimetres, hence Decimal: the Millimetres piece would multiply by 1000 again.
      html << Decimal{*run.largestSpreadMm, 1};
    } else {
      html << "–";
    }
    if (run.spreadsExceeded > 0) html << " <span class=\"outside-text\">(" << run.spreadsExceeded << " over)</span>";
    html << "</td><td class=\"n\">" << run.warnings << "</td></tr>";
  }
  html << "</tbody></table>\n";
}

// Each pair holds indices into overview.runs, so the pairs must have been made from this same list
// in this order. Both runs of a pair must have a height change, since it is read here without a
// test.
void DoubleRunTable(HtmlOutput& html, const JobOverview& overview, const std::vector<DoubleRun>& doubleRuns) {
  html << "<h3>Forward and return runs</h3>\n";
  if (doubleRuns.empty()) {
    html << "<p class=\"note\">No two runs level between the same marks in opposite directions.</p>\n";
    return;
  }
  html << "<table class=\"double-runs\"><thead><tr><th>Marks</th><th>Forward run</th><th>Δh (m)</th>"
          "<th>Return run</th><th>Δh (m)</th><th>Discrepancy (mm)</th><th>Allowed (mm)</th><th>Verdict</th></tr>"
          "</thead><tbody>";
  for (const DoubleRun& pair : doubleRuns) {
    const RunOverview& forward = overview.runs[pair.forward];
    const RunOverview& back = overview.runs[pair.back];
    html << Markup{pair.withinTolerance == false ? "<tr class=\"flagged\">" : "<tr>"} << "<td class=\"marks\">"
         << Escaped{forward.ends.from} << " ↔ " << Escaped{forward.ends.to} << "</td><td><a href=\"#run-"
         << (pair.forward + 1) << "\">" << Escaped{forward.file} << " · Run " << forward.number
         << "</a></td><td class=\"n\">" << Metres{*forward.ends.heightChange} << "</td><td><a href=\"#run-"
         << (pair.back + 1) << "\">" << Escaped{back.file} << " · Run " << back.number << "</a></td><td class=\"n\">"
         << Metres{*back.ends.heightChange} << "</td><td class=\"n\">" << SignedMillimetres{pair.discrepancy}
         << "</td><td class=\"n\">";
    // Without an allowed value the cell stays empty.
    if (pair.allowed) html << "±" << Millimetres{*pair.allowed};
    html << "</td>";
    VerdictCell(html, pair.withinTolerance);
    html << "</tr>";
  }
  html << "</tbody></table>\n";
}

void Adjustment(HtmlOutput& html, const ReportFacts& facts) {
  if (!facts.adjustment) return;
  const AdjustmentOverview& adjustment = *facts.adjustment;
  // Whether the adjustment was tested is asked first, so `passed` has no effect on the colour of
  // an untested one.
  html << "<h3>Network adjustment</h3>\n<p class=\"verdict "
       << Markup{!adjustment.tested  ? "unchecked"
                 : adjustment.passed ? "within"
                                     : "outside"}
       << "\">" << Escaped{adjustment.verdict} << "</p>\n<p>" << Escaped{adjustment.suspect}
       << " <a href=\"#adjustment\">(the adjustment)</a></p>\n";
}

}  // namespace

void WriteHtmlFrontPage(HtmlOutput& html, const ReportFacts& facts, const JobOverview& overview,
                        const std::vector<DoubleRun>& doubleRuns) {
  Job(html, overview);
  Facts(html, facts);
  RunTable(html, overview);
  // With no runs, RunTable has already said so, and a second note about missing pairs would add
  // nothing.
  if (!overview.runs.empty()) DoubleRunTable(html, overview, doubleRuns);
  Adjustment(html, facts);
  // Closes the div that RunTable opened.
  html << "</div>\n";
}

}  // namespace Levelview
