/*
 * Writes the frame of the HTML page and one section for each reduced run. WriteHtmlReportBegin
 * leaves the body open, WriteHtmlReportRun appends a complete section per call, and
 * WriteHtmlReportEnd closes the page, so they have to be called in that order. The section's
 * helpers only read the ReducedRun and append to the shared HtmlOutput; no result is computed
 * again except the arithmetic check in the summary. Names and other texts from the input go out
 * through Escaped, fixed texts as literals or Markup. Many values are optional, and several are
 * read without a test because another value that is present implies them; such pairs have to stay
 * set together.
 */
#include "tools/levelview/output/html/html_report.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "tools/levelview/output/html/profile_svg.h"

namespace Levelview {
namespace {

// Goes into the page itself, so the report needs no separate style sheet. It is a char array and
// is written by the overload for literals, which leaves out the final null. The class names are
// repeated as plain text in the functions that write markup, so a renamed class has to change in
// both places. A flagged cell in a flagged row needs the longer selector "tr.flagged td.flagged":
// "td.flagged" alone is less specific than "tr.flagged td" and would lose its red background to
// the row's yellow one.
constexpr char kStyle[] = R"(
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 14px; color: #1d232a; margin: 24px auto;
  max-width: 1000px; padding: 0 16px; }
h1 { font-size: 22px; margin: 0 0 16px; }
/* The first page comes last in the page, once all runs are known, and is
   shown first, under the title. */
body { display: flex; flex-direction: column; }
body > h1 { order: -2; margin-bottom: 0; }
body > .front-page { order: -1; }
h2 { font-size: 18px; margin: 32px 0 8px; padding-top: 12px; border-top: 2px solid #c9d2db; }
h3 { font-size: 15px; margin: 20px 0 6px; }
table { border-collapse: collapse; margin: 4px 0 8px; }
th, td { padding: 3px 10px; border-bottom: 1px solid #dde3e8; text-align: left; }
table.setups td { white-space: nowrap; }
td.n { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
thead th { background: #eef2f5; border-bottom: 1px solid #b8c3cc; }
table.summary th { font-weight: normal; color: #4a5561; }
.verdict { display: inline-block; padding: 6px 12px; border-radius: 4px; font-weight: bold; margin: 4px 0 8px; }
.verdict.within { background: #e1f3e4; color: #1c6b2a; border: 1px solid #8cc998; }
.verdict.outside { background: #fbe3e1; color: #9b1c12; border: 1px solid #e59a92; }
.verdict.unchecked { background: #eef2f5; color: #4a5561; border: 1px solid #c9d2db; }
tr.flagged td { background: #fff3d6; }
td.flagged, tr.flagged td.flagged { background: #f7c9c4; color: #9b1c12; font-weight: bold; }
.badge { display: inline-block; padding: 1px 8px; border-radius: 3px; font-weight: bold; font-size: 13px; }
.badge.within { background: #e1f3e4; color: #1c6b2a; }
.badge.outside { background: #fbe3e1; color: #9b1c12; }
.badge.unchecked { background: #eef2f5; color: #4a5561; font-weight: normal; }
.outside-text { color: #9b1c12; }
ul.notes { margin: 0; padding-left: 0; list-style: none; }
ul.notes li { margin: 1px 0; }
table.overview td, table.double-runs td, table.files td { vertical-align: top; }
table.overview, table.double-runs { font-size: 13px; }
td.marks { white-space: nowrap; }
a { color: #1d4f8f; }
ul.flags { padding-left: 20px; color: #9b1c12; margin: 0 0 8px; }
ul.flags li { margin: 2px 0; }
.note { color: #4a5561; }
ul.warnings { padding-left: 20px; }
ul.warnings li { margin: 2px 0; }
.line { font-family: "DejaVu Sans Mono", monospace; color: #9b1c12; margin-right: 6px; }
figure { margin: 8px 0; }
figcaption { color: #4a5561; font-size: 12px; }
svg.profile { width: 100%; max-width: 760px; height: auto; background: #fff; }
svg .grid { stroke: #e3e8ec; stroke-width: 1; }
svg .frame { fill: none; stroke: #8996a3; stroke-width: 1; }
svg .tick, svg .legend text { font-size: 11px; fill: #4a5561; }
svg .axis { font-size: 12px; fill: #4a5561; }
svg .line { fill: none; stroke: #2f6db5; stroke-width: 2; }
svg .end { fill: #1d3f6e; }
svg .change { fill: #e08a1e; }
svg .intermediate { fill: #fff; stroke: #2f6db5; stroke-width: 2; }
svg .point { fill: #2f6db5; }
svg .label { font-size: 11px; fill: #1d232a; font-weight: bold; }
svg .known { stroke: #c0392b; stroke-width: 1.5; stroke-dasharray: 6 4; }
svg .known-label { font-size: 11px; fill: #c0392b; paint-order: stroke; stroke: #fff; stroke-width: 3px; }
)";

// A cell of metres, a dash where there are none: a piece for
// HtmlOutput::Append, made of html_output.h's pieces.
using Levelview::PieceMost;
using Levelview::PutPiece;
// Refers to the optional instead of copying it, so a cell should be made inside the Append call
// that writes it. The using-declarations above are needed because the overloads below would
// otherwise hide the outer ones for arguments such as literals, which bring no namespace of their
// own to the lookup.
struct MetresCell {
  const std::optional<double>& metres;
};
// An upper bound that doesn't look at the value: the 0 only selects the overload. Append takes
// this much room and then writes without checking, so PutPiece below must never write more. The
// dash is three bytes in UTF-8 and fits well within the room for a measure.
std::size_t PieceMost(const MetresCell& /*cell*/) {
  return PieceMost("<td class=\"n\">") + PieceMost(Metres{0}) + PieceMost("</td>");
}
// Each call returns the end of what it wrote, which is where the next one starts.
char* PutPiece(char* at, const MetresCell& cell) {
  at = PutPiece(at, "<td class=\"n\">");
  // A value that is no finite number is a damaged one, which the warnings name.
  at = cell.metres && std::isfinite(*cell.metres) ? PutPiece(at, Metres{*cell.metres}) : PutPiece(at, "–");
  return PutPiece(at, "</td>");
}

// The same for a distance, to the centimetre.
struct DistanceCell {
  // A type of its own because the overload is what selects the number of decimals.
  const std::optional<double>& metres;
};
std::size_t PieceMost(const DistanceCell& /*cell*/) {
  return PieceMost("<td class=\"n\">") + PieceMost(Decimal{0, 2}) + PieceMost("</td>");
}
char* PutPiece(char* at, const DistanceCell& cell) {
  at = PutPiece(at, "<td class=\"n\">");
  // Zero is a real distance and is written as "0.00"; only an empty or non-finite value becomes a
  // dash.
  at = cell.metres && std::isfinite(*cell.metres) ? PutPiece(at, Decimal{*cell.metres, 2}) : PutPiece(at, "–");
  return PutPiece(at, "</td>");
}

// When a verdict is present, the misclosure and the allowed value must be present too, as both are
// read without a test.
void Verdict(HtmlOutput& html, const RunChecks& checks) {
  if (!checks.withinTolerance) {
    // The first reason that applies is the one given, from the most basic on: a run that has
    // neither a closing height nor a known height is reported as not reduced to its end. The last
    // text is reached by elimination, once the other three causes are ruled out.
    const char* why = !checks.closingHeight ? "not checked: the run could not be reduced to its end"
                      : checks.reducedFromAssumedZero
                          ? "not checked: the run was reduced from an assumed 0, not from a known height"
                      : !checks.knownHeight ? "not checked: no known height for the closing point"
                                            : "not checked: a sight distance is missing";
    html << "<p class=\"verdict unchecked\">Misclosure " << Markup{why} << "</p>";
    return;
  }
  if (*checks.withinTolerance) {
    html << "<p class=\"verdict within\">Within tolerance: ";
  } else {
    html << "<p class=\"verdict outside\">Outside tolerance: ";
  }
  html << "misclosure " << SignedMillimetres{*checks.misclosure} << " mm, allowed ±" << Millimetres{*checks.allowed}
       << " mm</p>";
}

// Rows for values that don't exist are mostly left out; the run length is the exception and says
// "unknown".
void Summary(HtmlOutput& html, const ReducedRun& run) {
  const RunReduction& reduction = run.reduction;
  const RunChecks& checks = run.checks;
  html << "<table class=\"summary\">";
  html << "<tr><th>Procedure</th><td>" << Markup{ProcedureName(reduction.procedure)};
  if (reduction.procedure == Procedure::kSingle) html << " (BS, FS labels)";
  if (reduction.procedure == Procedure::kPaired) html << " (BS1, BS2, FS1, FS2 labels)";
  // Tells the reader that the flag in the file was overruled by the labels, so that the procedure
  // shown doesn't look like a mistake.
  if (reduction.flagDisagrees) {
    html << " <span class=\"note\">— the file's paired flag is " << Markup{run.input.pairedFlag ? "on" : "off"}
         << "; the labels decide</span>";
  }
  html << "</td></tr>";
  // A run without a start name takes the name of the first set-up's back point. With no set-ups
  // either, the name stays empty.
  const std::string_view start = run.input.startName.empty() && !reduction.setups.empty()
                                     ? reduction.setups.front().backName
                                     : run.input.startName;
  html << "<tr><th>Start</th><td>" << Escaped{start};
  if (reduction.startHeightAssumed) {
    // The zero is written as a Metres piece so that it has the same form as the other heights.
    html << ": no height given, reduced from " << Metres{0} << " m</td></tr>";
  } else {
    html << " at " << Metres{reduction.startHeight} << " m";
    if (!run.checks.startFrom.empty())
      html << " <span class=\"note\">(known: " << Escaped{run.checks.startFrom} << ")</span>";
    html << "</td></tr>";
  }
  html << "<tr><th>Set-ups</th><td>" << checks.setups;
  // The second number appears only if some set-ups could not be reduced: 12 set-ups of which 11
  // were reduced read "12 (11 reduced)".
  if (checks.reducedSetups != checks.setups) html << " (" << checks.reducedSetups << " reduced)";
  html << "</td></tr>";
  html << "<tr><th>Sum of back readings</th><td>" << Metres{checks.sumBack} << " m</td></tr>";
  html << "<tr><th>Sum of fore readings</th><td>" << Metres{checks.sumFore} << " m</td></tr>";
  html << "<tr><th>Back − fore</th><td>" << Metres{checks.riseMinusFall} << " m</td></tr>";
  if (checks.heightChange) {
    // Both numbers are floating-point results reached in different ways, so they are compared
    // within 0.05 mm and not for equality: a difference of 0.00001 m agrees, one of 0.0001 m
    // differs. If either is not a number, the comparison is false and the row says DIFFERS.
    const bool agrees = std::fabs(*checks.heightChange - checks.riseMinusFall) < 0.00005;
    html << "<tr><th>Last − first height</th><td>" << Metres{*checks.heightChange}
         << " m <span class=\"note\">(arithmetic check " << Markup{agrees ? "agrees" : "DIFFERS"}
         << ")</span></td></tr>";
  }
  html << "<tr><th>Run length</th><td>";
  if (checks.distance) {
    html << Decimal{*checks.distance, 2} << " m</td></tr>";
  } else {
    html << "unknown</td></tr>";
  }
  if (checks.accumulatedImbalance) {
    html << Markup{checks.accumulatedImbalanceExceeded ? "<tr class=\"flagged\">" : "<tr>"}
         << "<th>Distance imbalance, accumulated</th><td>" << Decimal{*checks.accumulatedImbalance, 2}
         << " m (back − fore)";
    // The limit is optional, and without it the value stands alone. With 12.5 m against a limit of
    // 10 m the row reads "12.50 m (back − fore), over 10.00 m".
    if (run.settings.maxAccumulatedImbalance) {
      html << Markup{checks.accumulatedImbalanceExceeded ? ", over " : ", within "}
           << Decimal{*run.settings.maxAccumulatedImbalance, 2} << " m";
    }
    if (run.settings.maxImbalance) {
      html << "; " << checks.imbalancesExceeded << " set-up(s) over " << Decimal{*run.settings.maxImbalance, 2} << " m";
    }
    html << "</td></tr>";
  }
  // The row names the limit, so it needs both the spread and a limit; without a limit the spreads
  // are still listed per set-up in the Setups table.
  if (checks.largestSpreadMm && run.settings.maxSpreadMm) {
    html << Markup{checks.spreadsExceeded > 0 ? "<tr class=\"flagged\">" : "<tr>"}
         << "<th>Pair spread, largest</th><td>" << Decimal{*checks.largestSpreadMm, 1} << " mm; "
         << checks.spreadsExceeded << " set-up(s) over " << Decimal{*run.settings.maxSpreadMm, 1} << " mm</td></tr>";
  }
  if (checks.closingHeight) {
    html << "<tr><th>Closing point</th><td>" << Escaped{checks.closingPoint} << " at " << Metres{*checks.closingHeight}
         << " m</td></tr>";
  }
  if (checks.knownHeight) {
    html << "<tr><th>Known height</th><td>" << Metres{*checks.knownHeight} << " m <span class=\"note\">("
         << Escaped{checks.knownFrom} << ")</span></td></tr>";
  }
  if (checks.misclosure) {
    html << "<tr><th>Misclosure</th><td>" << SignedMillimetres{*checks.misclosure}
         << " mm (computed − known)</td></tr>";
  }
  // Shows how the allowed value comes about, with the distance turned into kilometres: 4 mm and
  // 2250 m are written as "4.0 mm × √2.2500 km", which is 6.0 mm. The distance is read without a
  // test, so an allowed value must not be set without one.
  if (checks.allowed) {
    html << "<tr><th>Allowed misclosure</th><td>±" << Millimetres{*checks.allowed} << " mm <span class=\"note\">("
         << Decimal{run.settings.toleranceMm, 1} << " mm × √" << Decimal{*checks.distance / 1000.0, 4}
         << " km)</span></td></tr>";
  }
  html << "</table>";
}

// The sights and their results are two lists matched by index, so the reduction must hold a result
// for every sight, in the same order.
void Heights(HtmlOutput& html, const ReducedRun& run) {
  html << "<table class=\"heights\"><thead><tr><th>Line</th><th>Point</th><th>Label</th><th>Reading (m)</th>"
          "<th>Distance (m)</th><th>Height (m)</th><th>Set-up</th></tr></thead><tbody>";
  // The start is no sight and has no entry in those lists. It gets a row of its own, with the
  // cells for reading, distance and set-up left blank, and only if the run names it.
  if (!run.input.startName.empty()) {
    html << "<tr><td class=\"n\">" << run.input.startLine << "</td><td>" << Escaped{run.input.startName}
         << "</td><td>start</td><td class=\"n\"></td><td class=\"n\"></td><td class=\"n\">"
         << Metres{run.reduction.startHeight} << "</td><td class=\"n\"></td></tr>";
  }
  for (std::size_t i = 0; i < run.input.sights.size(); ++i) {
    const SightInput& sight = run.input.sights[i];
    const SightResult& result = run.reduction.sights[i];
    // The last cell is left open, as its content is optional and follows separately.
    html.Append("<tr><td class=\"n\">", sight.line, "</td><td>", Escaped{sight.name}, "</td><td>", Escaped{sight.label},
                "</td>", MetresCell{sight.reading}, DistanceCell{sight.distance}, MetresCell{result.height},
                "<td class=\"n\">");
    // Set-ups are counted from 0 in the data and from 1 in the report, here as in the Setups
    // table, so that a number found in one table leads to the same set-up in the other.
    if (result.setup) html << (*result.setup + 1);
    html << "</td></tr>";
  }
  html << "</tbody></table>";
}

void Setups(HtmlOutput& html, const ReducedRun& run) {
  html << "<table class=\"setups\"><thead><tr><th>Set-up</th><th>Lines</th><th>Back → fore</th>"
          "<th>Mean back (m)</th><th>Mean fore (m)</th><th>Collimation (m)</th><th>Back dist. (m)</th>"
          "<th>Fore dist. (m)</th><th>Imbalance (m)</th><th>Accumulated (m)</th><th>Pair spread (mm)</th></tr>"
          "</thead><tbody>";
  // Stands in for set-ups beyond the end of the list of checks. It is declared outside the loop
  // because `check` may refer to it.
  const SetupCheck unchecked;
  for (std::size_t s = 0; s < run.reduction.setups.size(); ++s) {
    const SetupResult& setup = run.reduction.setups[s];
    const SetupCheck& check = s < run.checks.setupChecks.size() ? run.checks.setupChecks[s] : unchecked;
    // Either limit colours the whole row. The pair spread's cell gets the stronger colour only
    // when the spread itself is over, which shows which of the two it was.
    if (check.imbalanceExceeded || check.spreadExceeded) {
      html << "<tr class=\"flagged\">";
    } else {
      html << "<tr>";
    }
    html.Append("<td class=\"n\">", s + 1, "</td><td class=\"n\">", setup.firstLine, "–", setup.lastLine, "</td><td>",
                Escaped{setup.backName}, " → ", Escaped{setup.foreName}, "</td>", MetresCell{setup.meanBack},
                MetresCell{setup.meanFore}, MetresCell{setup.collimation}, DistanceCell{setup.backDistance},
                DistanceCell{setup.foreDistance}, DistanceCell{check.imbalance},
                DistanceCell{check.accumulatedImbalance},
                Markup{check.spreadExceeded ? "<td class=\"n flagged\">" : "<td class=\"n\">"});
    // The spread is held in millimetres while the piece takes metres and multiplies by 1000: 1.2
    // becomes 0.0012 and is written as "+1.2".
    if (setup.pairSpreadMm) html << SignedMillimetres{*setup.pairSpreadMm / 1000.0};
    html << "</td></tr>";
  }
  html << "</tbody></table>";
}

// What the limits and the known points along the run flag, under the
// verdict: each set-up whose pair spread is over --max-spread, the
// accumulated imbalance over --max-accumulated-imbalance, and each known
// point outside its tolerance.
void Flags(HtmlOutput& html, const ReducedRun& run) {
  const RunChecks& checks = run.checks;
  // Leaves before the list is opened, so a run with nothing to flag gets no empty one. These three
  // conditions have to match the three kinds of item below: a new kind needs its condition here,
  // or it won't show when it is the only one. Single set-ups over the imbalance limit don't count
  // here; they are coloured in the Setups table and counted in the summary.
  if (checks.spreadsExceeded == 0 && !checks.accumulatedImbalanceExceeded && checks.knownPointsOutside == 0) return;
  html << "<ul class=\"flags\">";
  for (std::size_t s = 0; s < checks.setupChecks.size(); ++s) {
    if (!checks.setupChecks[s].spreadExceeded) continue;
    const SetupResult& setup = run.reduction.setups[s];
    // Reads the spread and its limit without a test: spreadExceeded may be set only where both
    // exist.
    html << "<li>Set-up " << (s + 1) << " (lines " << setup.firstLine << "–" << setup.lastLine << "): pair spread "
         << SignedMillimetres{*setup.pairSpreadMm / 1000.0} << " mm, over " << Decimal{*run.settings.maxSpreadMm, 1}
         << " mm</li>";
  }
  if (checks.accumulatedImbalanceExceeded) {
    html << "<li>Accumulated distance imbalance " << Decimal{*checks.accumulatedImbalance, 2} << " m, over "
         << Decimal{*run.settings.maxAccumulatedImbalance, 2} << " m</li>";
  }
  for (const KnownPointCheck& point : checks.knownPoints) {
    // Skips points within tolerance and also unchecked ones, since an empty optional is not equal
    // to false. What remains was found outside, so its allowed value must exist.
    if (point.withinTolerance != false) continue;
    html << "<li>Known point " << Escaped{point.point} << " (line " << point.line << "): misclosure "
         << SignedMillimetres{point.misclosure} << " mm, outside ±" << Millimetres{*point.allowed} << " mm</li>";
  }
  html << "</ul>";
}

// The change points with a known height, checked as the closing point is.
void KnownPoints(HtmlOutput& html, const ReducedRun& run) {
  html << "<table class=\"known-points\"><thead><tr><th>Line</th><th>Point</th><th>Height (m)</th>"
          "<th>Known (m)</th><th>From</th><th>Along the run (m)</th><th>Misclosure (mm)</th><th>Allowed (mm)</th>"
          "<th>Verdict</th></tr></thead><tbody>";
  for (const KnownPointCheck& point : run.checks.knownPoints) {
    html << Markup{point.withinTolerance == false ? "<tr class=\"flagged\">" : "<tr>"};
    // The two heights are plain numbers, wrapped in optionals to fit MetresCell. The cells refer
    // to these temporaries, which live until the end of the statement and so until Append has
    // written them; a cell kept in a variable for later would not be covered if its optional had
    // ended.
    html.Append("<td class=\"n\">", point.line, "</td><td>", Escaped{point.point}, "</td>",
                MetresCell{std::optional<double>(point.height)}, MetresCell{std::optional<double>(point.knownHeight)},
                "<td>", Escaped{point.knownFrom}, "</td>", DistanceCell{point.distance}, "<td class=\"n\">",
                SignedMillimetres{point.misclosure}, "</td><td class=\"n\">");
    // The cell stays blank without an allowed value; the last column then tells why there is no
    // verdict.
    if (point.allowed) html << "±" << Millimetres{*point.allowed};
    html << "</td><td>";
    if (!point.withinTolerance) {
      html << "not checked: a sight distance is missing";
    } else {
      html << Markup{*point.withinTolerance ? "within" : "outside"};
    }
    html << "</td></tr>";
  }
  html << "</tbody></table>";
}

// Brings the run's two lists of warnings together by line number, through pointers, so neither
// list is changed or copied.
void Warnings(HtmlOutput& html, const ReducedRun& run) {
  std::vector<const ReductionWarning*> warnings;
  warnings.reserve(run.reduction.warnings.size() + run.otherWarnings.size());
  for (const ReductionWarning& warning : run.reduction.warnings) warnings.push_back(&warning);
  for (const ReductionWarning& warning : run.otherWarnings) warnings.push_back(&warning);
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const ReductionWarning* a, const ReductionWarning* b) { return a->line < b->line; });
  if (warnings.empty()) {
    // The heading is already written by the caller, so an empty list is said in words.
    html << "<p class=\"note\">None.</p>";
    return;
  }
  html << "<ul class=\"warnings\">";
  for (const ReductionWarning* warning : warnings) {
    html << "<li><span class=\"line\">line " << warning->line << "</span>" << Escaped{warning->text} << "</li>";
  }
  html << "</ul>";
}

}  // namespace

// The title is escaped in both places where it is used; the style sheet goes out as it is, since
// escaping would turn selectors such as "body > h1" into something else.
void WriteHtmlReportBegin(HtmlOutput& html, std::string_view title) {
  html << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>"
       << Escaped{title} << "</title>\n<style>" << kStyle << "</style>\n</head>\n<body>\n<h1>" << Escaped{title}
       << "</h1>\n";
}

// `number` is the one shown in the heading, `anchor` the one in the section's id. The front page
// links to "run-" and the run's place in the overview counted from 1, so the anchor must be that
// same place and be unique in the page, or links lead to the wrong run.
void WriteHtmlReportRun(HtmlOutput& html, const ReducedRun& run, std::size_t number, std::size_t anchor) {
  html << "<section class=\"run\" id=\"run-" << anchor << "\">\n<h2>" << Escaped{run.file} << " · Run " << number;
  if (!run.name.empty()) html << ": " << Escaped{run.name};
  html << "</h2>\n";
  Verdict(html, run.checks);
  html << "\n";
  // Directly under the verdict, so that what is over a limit is read before the details.
  Flags(html, run);
  Summary(html, run);
  // Most of the section's headings are written in any case; this one is left out with its table
  // when no point along the run has a known height.
  if (!run.checks.knownPoints.empty()) {
    html << "\n<h3>Known points along the run</h3>\n";
    KnownPoints(html, run);
  }
  html << "\n<figure>";
  // Stays empty unless there is a misclosure, and the profile is then given no known closing
  // height. The known height is read without a test, so a misclosure must not be set without one.
  std::optional<KnownClosing> known;
  // Not beside heights from an assumed 0, which say nothing of it.
  if (run.checks.misclosure) known = KnownClosing{run.checks.closingPoint, *run.checks.knownHeight};
  WriteProfileSvg(html, ProfilePoints(run.input, run.reduction), known);
  html << "<figcaption>Height against distance along the run.</figcaption></figure>\n<h3>Heights</h3>\n";
  Heights(html, run);
  html << "\n<h3>Set-ups</h3>\n";
  Setups(html, run);
  html << "\n<h3>Warnings</h3>\n";
  Warnings(html, run);
  html << "\n</section>\n";
}

// Closes the body and the page that WriteHtmlReportBegin opened, so it comes after everything
// else, the front page included.
void WriteHtmlReportEnd(HtmlOutput& html) { html << "</body>\n</html>\n"; }

}  // namespace Levelview
