/*
 * Builds the HTML report as strings: HtmlReportBegin opens the page, HtmlReportRun gives one
 * section for a run, and HtmlReportEnd closes the page, so the pieces must be joined in that
 * order. A section puts together the verdict, the summary, the profile drawing, the tables of
 * heights and set-ups, and the warnings, all from one ReportRun that is only read. Names, labels
 * and warning texts are escaped where they are put into the markup; the small helpers for cells
 * and rows take finished markup and escape nothing.
 */
#include "tools/levelview/html_report.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "tools/levelview/html_escape.h"
#include "tools/levelview/measure_text.h"
#include "tools/levelview/profile_svg.h"

namespace Levelview {
namespace {

// The functions below write these class names into their markup, so a name has to change in both
// places. The svg rules reach the profile because it is placed inline in the page.
constexpr const char* kStyle = R"(
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 14px; color: #1d232a; margin: 24px auto;
  max-width: 1000px; padding: 0 16px; }
h1 { font-size: 22px; margin: 0 0 16px; }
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
svg .known-label { font-size: 11px; fill: #c0392b; }
)";

// A missing value shows as a dash, which keeps it apart from a true zero.
std::string Metres(const std::optional<double>& metres) { return metres ? MetresText(*metres) : "–"; }

// Millimetres with their sign: "+2.1", "-0.7", "0.0".
std::string SignedMillimetres(double metres) {
  std::string text = MillimetresText(metres);
  // The sign is chosen from the rounded text, not from the number: 0.00002 m rounds to "0.0" and
  // gets no plus, though it is above zero.
  return text.front() == '-' || text == "0.0" ? text : "+" + text;
}

// The text goes in as markup, so callers pass names through HtmlEscaped first.
std::string Cell(const std::string& text) { return "<td>" + text + "</td>"; }
std::string NumberCell(const std::string& text) { return "<td class=\"n\">" + text + "</td>"; }
// The same, appended to the page: rows of the long tables are built this
// way, without a string for each piece.
void AppendCell(std::string& html, std::string_view text) {
  html += "<td>";
  html += text;
  html += "</td>";
}
void AppendNumberCell(std::string& html, std::string_view text) {
  html += "<td class=\"n\">";
  html += text;
  html += "</td>";
}
// Neither argument is escaped, which lets a value carry a note in a span; callers escape the names
// they put in.
std::string Row(const std::string& heading, const std::string& value) {
  return "<tr><th>" + heading + "</th><td>" + value + "</td></tr>";
}

// An absent withinTolerance means that no check was possible, which is a different result from a
// failed check.
std::string Verdict(const RunChecks& checks) {
  if (!checks.withinTolerance) {
    // The first missing item is the one reported. The last text is reached by elimination: closing
    // and known heights are there, so a distance is what was lacking.
    const char* why = !checks.closingHeight ? "not checked: the run could not be reduced to its end"
                      : !checks.knownHeight ? "not checked: no known height for the closing point"
                                            : "not checked: a sight distance is missing";
    return "<p class=\"verdict unchecked\">Misclosure " + std::string(why) + "</p>";
  }
  // Relies on misclosure and allowed being set whenever withinTolerance is; neither is tested
  // here.
  const std::string figures = "misclosure " + SignedMillimetres(*checks.misclosure) + " mm, allowed ±" +
                              MillimetresText(*checks.allowed) + " mm";
  if (*checks.withinTolerance) return "<p class=\"verdict within\">Within tolerance: " + figures + "</p>";
  return "<p class=\"verdict outside\">Outside tolerance: " + figures + "</p>";
}

// Rows for the height change, imbalance, closing point, known height, misclosure and allowed
// misclosure appear only when their values exist; the other rows are written for any run.
std::string Summary(const ReportRun& run) {
  const RunReduction& reduction = run.reduction;
  const RunChecks& checks = run.checks;
  std::string html = "<table class=\"summary\">";
  std::string procedure = ProcedureName(reduction.procedure);
  if (reduction.procedure == Procedure::kSingle) procedure += " (BS, FS labels)";
  if (reduction.procedure == Procedure::kPaired) procedure += " (BS1, BS2, FS1, FS2 labels)";
  if (reduction.flagDisagrees) {
    procedure += " <span class=\"note\">— the file's paired flag is " +
                 std::string(run.input.pairedFlag ? "on" : "off") + "; the labels decide</span>";
  }
  html += Row("Procedure", procedure);
  // A run without a start name shows the back point of its first set-up instead. With no set-ups
  // either, the name stays empty.
  const std::string_view start = run.input.startName.empty() && !reduction.setups.empty()
                                     ? reduction.setups.front().backName
                                     : run.input.startName;
  html += Row("Start", reduction.startHeightAssumed
                           ? HtmlEscaped(start) + ": no height given, reduced from " + MetresText(0) + " m"
                           : HtmlEscaped(start) + " at " + MetresText(reduction.startHeight) + " m");
  std::string setups = std::to_string(checks.setups);
  // The second count appears only when it differs: 12 set-ups of which 10 were reduced give "12
  // (10 reduced)".
  if (checks.reducedSetups != checks.setups) setups += " (" + std::to_string(checks.reducedSetups) + " reduced)";
  html += Row("Set-ups", setups);
  html += Row("Sum of back readings", MetresText(checks.sumBack) + " m");
  html += Row("Sum of fore readings", MetresText(checks.sumFore) + " m");
  html += Row("Back − fore", MetresText(checks.riseMinusFall) + " m");
  if (checks.heightChange) {
    // The two figures are doubles reached in different ways, so they are compared within 0.05 mm
    // and not for equality: a difference of 0.00003 m agrees, one of 0.0001 m does not.
    const bool agrees = std::fabs(*checks.heightChange - checks.riseMinusFall) < 0.00005;
    html += Row("Last − first height", MetresText(*checks.heightChange) + " m <span class=\"note\">(arithmetic check " +
                                           (agrees ? "agrees" : "DIFFERS") + ")</span>");
  }
  html += Row("Run length", checks.distance ? MetresText(*checks.distance) + " m" : "unknown");
  if (checks.accumulatedImbalance) {
    std::string balance = MetresText(*checks.accumulatedImbalance) + " m (back − fore)";
    // Without a limit in the settings there is nothing to exceed, so the count is left out.
    if (run.settings.maxImbalance) {
      balance += "; " + std::to_string(checks.imbalancesExceeded) + " set-up(s) over " +
                 MetresText(*run.settings.maxImbalance) + " m";
    }
    html += Row("Distance imbalance, accumulated", balance);
  }
  if (checks.closingHeight) {
    html += Row("Closing point", HtmlEscaped(checks.closingPoint) + " at " + MetresText(*checks.closingHeight) + " m");
  }
  if (checks.knownHeight) {
    html += Row("Known height", MetresText(*checks.knownHeight) + " m <span class=\"note\">(" +
                                    HtmlEscaped(checks.knownFrom) + ")</span>");
    // Misclosure is read without a test: it must be set whenever knownHeight is.
    html += Row("Misclosure", SignedMillimetres(*checks.misclosure) + " mm (computed − known)");
  }
  if (checks.allowed) {
    // Shows the limit with the formula behind it. With 12 mm and a run of 2250 m, the root of 2.25
    // is 1.5, so an allowed value of 0.018 m reads "±18.0 mm (12.0 mm × √2.2500 km)". The distance
    // must be set whenever allowed is.
    html += Row("Allowed misclosure", "±" + MillimetresText(*checks.allowed) + " mm <span class=\"note\">(" +
                                          DecimalText(run.settings.toleranceMm, 1) + " mm × √" +
                                          DecimalText(*checks.distance / 1000.0, 4) + " km)</span>");
  }
  return html + "</table>";
}

std::string Heights(const ReportRun& run) {
  std::string html =
      "<table class=\"heights\"><thead><tr><th>Line</th><th>Point</th><th>Label</th><th>Reading (m)</th>"
      "<th>Distance (m)</th><th>Height (m)</th><th>Set-up</th></tr></thead><tbody>";
  // The start point is not a sight, so it gets a row of its own with reading, distance and set-up
  // left blank. A run with no start name has no such row.
  if (!run.input.startName.empty()) {
    html += "<tr>" + NumberCell(std::to_string(run.input.startLine)) + Cell(HtmlEscaped(run.input.startName)) +
            Cell("start") + NumberCell("") + NumberCell("") + NumberCell(MetresText(run.reduction.startHeight)) +
            NumberCell("") + "</tr>";
  }
  // Input and result are matched by position, so the reduction must hold a result for each sight,
  // in the same order, even for sights it could not use.
  for (std::size_t i = 0; i < run.input.sights.size(); ++i) {
    const SightInput& sight = run.input.sights[i];
    const SightResult& result = run.reduction.sights[i];
    html += "<tr>";
    AppendNumberCell(html, std::to_string(sight.line));
    AppendCell(html, HtmlEscaped(sight.name));
    AppendCell(html, HtmlEscaped(sight.label));
    AppendNumberCell(html, Metres(sight.reading));
    AppendNumberCell(html, Metres(sight.distance));
    AppendNumberCell(html, Metres(result.height));
    // Set-ups are counted from 0 inside and from 1 on the page, as in the set-ups table: index 0
    // shows as 1. A sight that belongs to no set-up gets a blank cell.
    AppendNumberCell(html, result.setup ? std::to_string(*result.setup + 1) : "");
    html += "</tr>";
  }
  return html + "</tbody></table>";
}

std::string Setups(const ReportRun& run) {
  std::string html =
      "<table class=\"setups\"><thead><tr><th>Set-up</th><th>Lines</th><th>Back → fore</th><th>Mean back (m)</th>"
      "<th>Mean fore (m)</th><th>Collimation (m)</th><th>Back dist. (m)</th><th>Fore dist. (m)</th>"
      "<th>Imbalance (m)</th><th>Accumulated (m)</th><th>Pair spread (mm)</th></tr></thead><tbody>";
  for (std::size_t s = 0; s < run.reduction.setups.size(); ++s) {
    const SetupResult& setup = run.reduction.setups[s];
    // The checks may be fewer than the set-ups; a set-up beyond their end gets a default
    // SetupCheck instead of a read past the vector.
    const SetupCheck check = s < run.checks.setupChecks.size() ? run.checks.setupChecks[s] : SetupCheck{};
    html += check.imbalanceExceeded ? "<tr class=\"flagged\">" : "<tr>";
    AppendNumberCell(html, std::to_string(s + 1));
    AppendNumberCell(html, std::to_string(setup.firstLine) + "–" + std::to_string(setup.lastLine));
    AppendCell(html, HtmlEscaped(setup.backName) + " → " + HtmlEscaped(setup.foreName));
    // The order of this list is the order of the columns from "Mean back" to "Accumulated", so the
    // heading above has to change with it.
    for (const std::optional<double>* metres :
         {&setup.meanBack, &setup.meanFore, &setup.collimation, &setup.backDistance, &setup.foreDistance,
          &check.imbalance, &check.accumulatedImbalance}) {
      AppendNumberCell(html, Metres(*metres));
    }
    // The spread is already in millimetres, while SignedMillimetres takes metres: 0.7 goes in as
    // 0.0007 and comes out as "+0.7". Without a spread the cell is blank.
    AppendNumberCell(html, setup.pairSpreadMm ? SignedMillimetres(*setup.pairSpreadMm / 1000.0) : "");
    html += "</tr>";
  }
  return html + "</tbody></table>";
}

// Merges the reduction's warnings with the others in a copy, so that sorting leaves the run as it
// was.
std::string Warnings(const ReportRun& run) {
  std::vector<ReductionWarning> warnings = run.reduction.warnings;
  warnings.insert(warnings.end(), run.otherWarnings.begin(), run.otherWarnings.end());
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const ReductionWarning& a, const ReductionWarning& b) { return a.line < b.line; });
  if (warnings.empty()) return "<p class=\"note\">None.</p>";
  std::string html = "<ul class=\"warnings\">";
  for (const ReductionWarning& warning : warnings) {
    html += "<li><span class=\"line\">line " + std::to_string(warning.line) + "</span>" + HtmlEscaped(warning.text) +
            "</li>";
  }
  return html + "</ul>";
}

}  // namespace

std::string HtmlReportBegin(const std::string& title) {
  // The charset comes before the title, so a browser knows the encoding before it meets text from
  // outside.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         HtmlEscaped(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<h1>" + HtmlEscaped(title) +
         "</h1>\n";
}

// The number is printed as given, so the caller decides where counting starts.
std::string HtmlReportRun(const ReportRun& run, std::size_t number) {
  std::string heading = HtmlEscaped(run.file) + " · Run " + std::to_string(number);
  if (!run.name.empty()) heading += ": " + HtmlEscaped(run.name);
  std::optional<KnownClosing> known;
  // The drawing is given a known closing height only when the checks have one; otherwise it
  // receives an empty optional.
  if (run.checks.knownHeight) known = KnownClosing{run.checks.closingPoint, *run.checks.knownHeight};
  return "<section class=\"run\">\n<h2>" + heading + "</h2>\n" + Verdict(run.checks) + "\n" + Summary(run) +
         "\n<figure>" + ProfileSvg(ProfilePoints(run.input, run.reduction), known) +
         "<figcaption>Height against distance along the run.</figcaption></figure>\n<h3>Heights</h3>\n" + Heights(run) +
         "\n<h3>Set-ups</h3>\n" + Setups(run) + "\n<h3>Warnings</h3>\n" + Warnings(run) + "\n</section>\n";
}

std::string HtmlReportEnd() { return "</body>\n</html>\n"; }

}  // namespace Levelview
