/*
 * Builds the closing overview as one string: a table with a row per run, a second table pairing
 * opposite runs, and the adjustment's verdict when there is one. Values are turned into cell texts
 * first, because Aligned can fix a column's width only once it has seen all the rows. Without runs
 * a note replaces both tables, while the adjustment is still reported. The finished string goes to
 * the output as a single record.
 */
#include "tools/levelview/output/overview_table.h"

#include <algorithm>
#include <string>

#include "tools/levelview/output/measure_text.h"
#include "tools/levelview/terminal/display_width.h"

namespace Levelview {
namespace {

struct Column {
  const char* heading;
  bool right;  // numbers stand flush right
};

// Rows of cells under their headings, each column as wide as its widest
// cell, two spaces apart, indented by two.
std::string Aligned(const std::vector<Column>& columns, const std::vector<std::vector<std::string>>& rows) {
  // Cells are reached by column index with no check, so a row needs at least as many cells as
  // there are columns. Widths start from the headings, which a column of short cells must still
  // hold.
  std::vector<std::size_t> widths(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) widths[c] = DisplayWidth(columns[c].heading);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < columns.size(); ++c) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
  }
  std::string text;
  const auto line = [&](const std::vector<std::string>& cells) {
    std::string out = " ";
    for (std::size_t c = 0; c < columns.size(); ++c) {
      // Measured in display width, not bytes, so that names outside ASCII still line up. It cannot
      // go below zero, as the widths already cover these same cells. In a right column of width 5,
      // "2.1" gets two spaces before it.
      const std::string room(widths[c] - DisplayWidth(cells[c]), ' ');
      out += ' ';
      out += columns[c].right ? room + cells[c] : cells[c] + room;
      out += c + 1 < columns.size() ? " " : "";
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    text += out + "\n";
  };
  std::vector<std::string> headings;
  headings.reserve(columns.size());
  for (const Column& column : columns) headings.emplace_back(column.heading);
  line(headings);
  for (const auto& row : rows) line(row);
  return text;
}

// An empty optional means that no check was made, which must stay distinct from a failed one.
std::string Verdict(const std::optional<bool>& within) {
  return !within ? "not checked" : *within ? "within" : "OUTSIDE";
}

// The sign is chosen from the rounded text, not from the number: 0.0021 gives "+2.1", while a tiny
// positive value that rounds to "0.0" gets no plus.
std::string SignedMm(double metres) {
  std::string text = MillimetresText(metres);
  return text.front() == '-' || text == "0.0" ? text : "+" + text;
}

std::string RunPlace(const RunOverview& run) { return run.file + " run " + std::to_string(run.number); }

}  // namespace

void WriteOverviewTable(OutputBuffer& out, const ReportFacts& facts, const JobOverview& overview,
                        const std::vector<DoubleRun>& doubleRuns) {
  std::string text = "\nOverview of the runs\n";
  if (overview.runs.empty()) {
    text += "  (no run reduced)\n";
  } else {
    std::vector<std::vector<std::string>> rows;
    for (const RunOverview& run : overview.runs) {
      std::string known = "-";
      if (run.knownPoints > 0) {
        known = std::to_string(run.knownPoints);
        if (run.knownPointsOutside > 0) known += " (" + std::to_string(run.knownPointsOutside) + " OUTSIDE)";
      }
      // The two marks are independent: 12.5 m over its limit, with two set-ups over theirs, reads
      // "12.50 (OVER) (2 set-ups over)".
      std::string imbalance = run.accumulatedImbalance ? DecimalText(*run.accumulatedImbalance, 2) : "-";
      if (run.accumulatedImbalanceExceeded) imbalance += " (OVER)";
      if (run.imbalancesExceeded > 0) {
        imbalance += " (" + std::to_string(run.imbalancesExceeded) +
                     (run.imbalancesExceeded == 1 ? " set-up over)" : " set-ups over)");
      }
      std::string spread = run.largestSpreadMm ? DecimalText(*run.largestSpreadMm, 1) : "-";
      if (run.spreadsExceeded > 0) spread += " (" + std::to_string(run.spreadsExceeded) + " OVER)";
      // The cells follow the order of the headings given to Aligned below; change both together. A
      // misclosure can stand beside "-" and "not checked" when no allowed size is known.
      rows.push_back({run.ends.heightChange ? run.ends.from + " - " + run.ends.to : "-", Verdict(run.withinTolerance),
                      run.misclosure ? SignedMm(*run.misclosure) : "-",
                      run.allowed ? MillimetresText(*run.allowed) : "-", known, imbalance, spread,
                      std::to_string(run.warnings), RunPlace(run)});
    }
    // The file names stand last, so that the columns do not depend on them.
    text += Aligned({{"marks", false},
                     {"closes", false},
                     {"misclosure_mm", true},
                     {"allowed_mm", true},
                     {"known_points", true},
                     {"imbalance_m", true},
                     {"spread_mm", true},
                     {"warnings", true},
                     {"run", false}},
                    rows);
    text += "\nForward and return runs\n";
    if (doubleRuns.empty()) {
      text += "  (no two runs between the same marks in opposite directions)\n";
    } else {
      rows.clear();
      for (const DoubleRun& pair : doubleRuns) {
        // The pair holds indexes into overview.runs, so doubleRuns must come from this same list
        // in the same order. Both runs must have a height change, since it is read below without a
        // test.
        const RunOverview& forward = overview.runs[pair.forward];
        const RunOverview& back = overview.runs[pair.back];
        rows.push_back({forward.ends.from + " - " + forward.ends.to, MetresText(*forward.ends.heightChange),
                        MetresText(*back.ends.heightChange), SignedMm(pair.discrepancy),
                        pair.allowed ? MillimetresText(*pair.allowed) : "-", Verdict(pair.withinTolerance),
                        RunPlace(forward) + ", " + RunPlace(back)});
      }
      text += Aligned({{"marks", false},
                       {"dh_forward_m", true},
                       {"dh_return_m", true},
                       {"discrepancy_mm", true},
                       {"allowed_mm", true},
                       {"verdict", false},
                       {"forward, return run", false}},
                      rows);
    }
  }
  if (facts.adjustment) {
    text += "\nAdjustment: " + facts.adjustment->verdict + "\n  " + facts.adjustment->suspect + "\n";
  }
  out.Append(text);
  out.EndRecord();
}

}  // namespace Levelview
