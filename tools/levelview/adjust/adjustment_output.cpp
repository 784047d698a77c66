/*
 * Renders one network adjustment in three forms: JSON lines, an aligned text table, and an HTML
 * section with an SVG plot of the residuals. Each writer walks the same two pairs of lists, points
 * and observations, joining network and adjustment by index and stopping at the shorter list, so
 * both must be in the same order. The verdict and suspect sentences come from shared helpers,
 * which also serve the two exported text functions. A missing or non-finite number becomes an
 * empty text in the helpers, which JSON shows as null and the table and page as a blank.
 */
#include "tools/levelview/adjust/adjustment_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/levelview/output/html/html_output.h"
#include "tools/levelview/output/number_text.h"

namespace Levelview {
namespace {

using Levelling::AdjustedObservation;
using Levelling::AdjustedPoint;
using Levelling::PointStatus;

// The shortest text that reads back as the same double; "" for a value
// that is not a finite number.
std::string Number(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return {};
  return NumberText(*value);
}

// JSON has no notation for NaN or infinity, so the empty text that Number gives for them, or for
// an absent value, is written as null without quotes.
std::string JsonNumber(std::optional<double> value) {
  const std::string text = Number(value);
  return text.empty() ? "null" : text;
}

// Fixed decimals; "" for a value that is not a finite number.
std::string Fixed(std::optional<double> value, int decimals) {
  if (!value || !std::isfinite(*value)) return {};
  char text[kNumberTextMax];
  const char* end = WriteFixedText(text, *value, decimals);
  // A null end means that the fixed form was not written; the shortest exact text stands in, so a
  // finite value still shows up, though not with the decimals asked for.
  if (end == nullptr) return NumberText(*value);
  return std::string(static_cast<const char*>(text), end);
}

std::string JsonString(std::string_view utf8) {
  std::string text = "\"";
  for (const char c : utf8) {
    if (c == '"' || c == '\\') {
      text += '\\';
      // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise be
      // negative, count as below 0x20 and be escaped as a control character.
      text += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      text += escape;
    } else {
      text += c;
    }
  }
  return text + "\"";
}

const char* Bool(bool value) { return value ? "true" : "false"; }

// An index past the file list gives an empty name, so Place still yields a text such as ":12-40".
// The point indexes from and to are used without such a check and must lie within network.points.
std::string FileOf(const Levelling::Network& network, std::size_t file) {
  return file < network.files.size() ? network.files[file] : std::string();
}

// "FILE:FIRST-LAST"
std::string Place(const Levelling::Network& network, const Levelling::NetworkObservation& observation) {
  return FileOf(network, observation.file) + ":" + std::to_string(observation.firstLine) + "-" +
         std::to_string(observation.lastLine);
}

std::optional<double> M0OverSigma0(const Levelling::Adjustment& adjustment) {
  // Written as !(x > 0) so that a NaN sigma is turned away along with zero and negative ones. With
  // m0 0.9 mm and sigma0 0.6 mm the ratio is 1.5.
  if (!adjustment.m0Mm || !(adjustment.sigmaAprioriMm > 0)) return std::nullopt;
  return *adjustment.m0Mm / adjustment.sigmaAprioriMm;
}

const char* StatusName(PointStatus status) {
  switch (status) {
    case PointStatus::kKnown:
      return "known";
    case PointStatus::kAdjusted:
      return "adjusted";
    case PointStatus::kNotAdjusted:
      return "not adjusted";
  }
  return "";
}

// The verdict in words, as the table and the page give it.
std::string Verdict(const Levelling::Adjustment& adjustment) {
  // The confidence is held as a fraction: 0.95 is shown as "95.0".
  const std::string percent = Fixed(adjustment.confidence * 100, 1);
  if (!adjustment.globalTest) {
    return "global test: not made (no redundancy)";
  }
  // The bounds are limits for the ratio m0/sigma0 itself, so the three numbers in the sentence can
  // be compared directly.
  const Levelling::GlobalTest& test = *adjustment.globalTest;
  return "global test at " + percent + " %: m0/sigma0 = " + Fixed(M0OverSigma0(adjustment), 3) + ", allowed " +
         Fixed(test.lowerRatio, 3) + " to " + Fixed(test.upperRatio, 3) + ": " + (test.passed ? "passed" : "FAILED");
}

std::string SuspectText(const Levelling::Adjustment& adjustment, const Levelling::Network& network) {
  if (!adjustment.suspect) return "data snooping: no standardized residual above " + Fixed(adjustment.critical, 2);
  // The suspect is an index into the network's observations and the adjustment's alike: the first
  // gives the place and the point names, the second the standardized residual.
  const Levelling::NetworkObservation& observation = network.observations[*adjustment.suspect];
  const AdjustedObservation& adjusted = adjustment.observations[*adjustment.suspect];
  return "data snooping: suspect " + Place(network, observation) + " (" + network.points[observation.from] + " to " +
         network.points[observation.to] + "), w = " + Fixed(adjusted.w, 2) + " above " + Fixed(adjustment.critical, 2);
}

// Fills up with spaces to the width, counted in bytes as the callers' size() does; right puts the
// text at the right edge. "12.3" at width 7 gets three spaces in front. Longer text comes back
// whole, not cut.
std::string Padded(const std::string& text, std::size_t width, bool right) {
  if (text.size() >= width) return text;
  const std::string room(width - text.size(), ' ');
  return right ? room + text : text + room;
}

}  // namespace

std::string AdjustmentVerdictText(const NetworkAdjustment& result) { return Verdict(result.adjustment); }

std::string AdjustmentSuspectText(const NetworkAdjustment& result) {
  return SuspectText(result.adjustment, result.network);
}

// Writes one JSON object per line: first the points, then the observations, and last a single
// object of type "adjustment" with the totals and the global test. Readers tell the lines apart by
// "type".
void WriteAdjustmentJson(OutputBuffer& out, const NetworkAdjustment& result) {
  const Levelling::Network& network = result.network;
  const Levelling::Adjustment& adjustment = result.adjustment;
  for (std::size_t i = 0; i < network.points.size() && i < adjustment.points.size(); ++i) {
    const AdjustedPoint& point = adjustment.points[i];
    // Known points count as adjusted here, since they have a height to show; only the status
    // kNotAdjusted blanks the height and both standard deviations.
    const bool adjusted = point.status != PointStatus::kNotAdjusted;
    std::string line = "{\"type\":\"adjusted_point\",\"name\":" + JsonString(network.points[i]) +
                       ",\"height\":" + JsonNumber(adjusted ? std::optional<double>(point.height) : std::nullopt) +
                       ",\"sd_mm\":" + JsonNumber(adjusted ? point.sdMm : std::nullopt) + ",\"sd_apriori_mm\":" +
                       JsonNumber(adjusted ? std::optional<double>(point.sdAprioriMm) : std::nullopt) +
                       ",\"known\":" + Bool(point.status == PointStatus::kKnown) + "}\n";
    out.Append(line);
    out.EndRecord();
  }
  for (std::size_t i = 0; i < network.observations.size() && i < adjustment.observations.size(); ++i) {
    const Levelling::NetworkObservation& observation = network.observations[i];
    const AdjustedObservation& adjusted = adjustment.observations[i];
    // Gives null for an observation that was left out of the adjustment, so that its stored
    // numbers are not taken for results. The measured value is written without this filter, as it
    // exists either way.
    const auto when = [&adjusted](double value) {
      return adjusted.adjusted ? std::optional<double>(value) : std::nullopt;
    };
    std::string line = "{\"type\":\"adjusted_observation\",\"file\":" + JsonString(FileOf(network, observation.file)) +
                       ",\"first_line\":" + std::to_string(observation.firstLine) +
                       ",\"last_line\":" + std::to_string(observation.lastLine) +
                       ",\"from\":" + JsonString(network.points[observation.from]) +
                       ",\"to\":" + JsonString(network.points[observation.to]) +
                       ",\"measured\":" + JsonNumber(adjusted.measured) +
                       ",\"adjusted\":" + JsonNumber(when(adjusted.adjustedValue)) +
                       ",\"residual_mm\":" + JsonNumber(when(adjusted.vMm)) +
                       ",\"sd_mm\":" + JsonNumber(adjusted.adjusted ? adjusted.sdVMm : std::nullopt) +
                       ",\"redundancy\":" + JsonNumber(when(adjusted.redundancy)) +
                       ",\"standardized_residual\":" + JsonNumber(adjusted.adjusted ? adjusted.w : std::nullopt) +
                       ",\"suspect\":" + Bool(adjusted.suspect) + "}\n";
    out.Append(line);
    out.EndRecord();
  }
  // Without a global test all three chi2 keys are still present, as null. The lower and upper
  // values are the bounds for m0/sigma0 that Verdict prints, not values of chi-square.
  const std::optional<Levelling::GlobalTest>& test = adjustment.globalTest;
  const std::string line =
      "{\"type\":\"adjustment\",\"unknowns\":" + std::to_string(adjustment.unknowns) +
      ",\"observations\":" + std::to_string(adjustment.observationCount) +
      ",\"redundancy\":" + std::to_string(adjustment.redundancy) +
      ",\"sigma_apriori_mm\":" + JsonNumber(adjustment.sigmaAprioriMm) +
      ",\"m0_aposteriori_mm\":" + JsonNumber(adjustment.m0Mm) +
      ",\"chi2_lower\":" + JsonNumber(test ? std::optional<double>(test->lowerRatio) : std::nullopt) +
      ",\"chi2_upper\":" + JsonNumber(test ? std::optional<double>(test->upperRatio) : std::nullopt) +
      ",\"chi2_passed\":" + (test ? Bool(test->passed) : "null") +
      ",\"confidence\":" + JsonNumber(adjustment.confidence) + ",\"critical\":" + JsonNumber(adjustment.critical) +
      ",\"free\":" + Bool(adjustment.free) + "}\n";
  out.Append(line);
  out.EndRecord();
}

// Builds both tables in two steps: the widths of the name and place columns are taken from the
// whole network first, then the rows are padded to them. The other columns have fixed widths that
// the heading texts repeat as literal spaces.
void WriteAdjustmentTable(OutputBuffer& out, const NetworkAdjustment& result) {
  const Levelling::Network& network = result.network;
  const Levelling::Adjustment& adjustment = result.adjustment;
  std::string text = "\nAdjustment of the network";
  if (adjustment.free) text += " (free: the mean height of its points kept)";
  text += "\n  unknowns " + std::to_string(adjustment.unknowns) + ", observations " +
          std::to_string(adjustment.observationCount) + ", redundancy " + std::to_string(adjustment.redundancy) +
          "\n  sigma a priori " + Fixed(adjustment.sigmaAprioriMm, 2) + " mm, m0 a posteriori " +
          (adjustment.m0Mm ? Fixed(adjustment.m0Mm, 2) + " mm" : std::string("none")) + "\n  " + Verdict(adjustment) +
          "\n  " + SuspectText(adjustment, network) + "\n\n";
  // Starts at the length of the heading "point", so the heading fits even when every name is
  // shorter. The same width serves the from and to columns below, whose texts are names from this
  // list.
  std::size_t nameWidth = 5;
  for (const std::string& name : network.points) nameWidth = std::max(nameWidth, name.size());
  // The spaces before each heading match the row widths: "height" ends after one space and 11
  // characters, "sd_mm" after one and 7, "sd_apriori_mm" after one and 14. A width changed in the
  // rows must be changed here too.
  text += "  " + Padded("point", nameWidth, false) + "      height   sd_mm  sd_apriori_mm  status\n";
  out.Append(text);
  for (std::size_t i = 0; i < network.points.size() && i < adjustment.points.size(); ++i) {
    const AdjustedPoint& point = adjustment.points[i];
    const bool adjusted = point.status != PointStatus::kNotAdjusted;
    const std::string line = "  " + Padded(network.points[i], nameWidth, false) + " " +
                             Padded(adjusted ? Fixed(point.height, 4) : "", 11, true) + " " +
                             Padded(adjusted ? Fixed(point.sdMm, 2) : "", 7, true) + " " +
                             Padded(adjusted ? Fixed(point.sdAprioriMm, 2) : "", 14, true) + "  " +
                             StatusName(point.status) + "\n";
    out.Append(line);
    out.EndRecord();
  }
  // Starts at the length of "section" and grows to the longest place text, such as "a.sdr:12-40"
  // with 11 characters.
  std::size_t placeWidth = 7;
  for (const Levelling::NetworkObservation& observation : network.observations) {
    placeWidth = std::max(placeWidth, Place(network, observation).size());
  }
  out.Append("\n  " + Padded("section", placeWidth, false) + " " + Padded("from", nameWidth, false) + " " +
             Padded("to", nameWidth, false) + "    measured    adjusted     v_mm   sd_v_mm      r        w\n");
  for (std::size_t i = 0; i < network.observations.size() && i < adjustment.observations.size(); ++i) {
    const Levelling::NetworkObservation& observation = network.observations[i];
    const AdjustedObservation& adjusted = adjustment.observations[i];
    // An observation left out keeps its row with place, points and measured value; "left out"
    // stands in the adjusted column and the columns after it stay blank.
    const bool in = adjusted.adjusted;
    const std::string line =
        "  " + Padded(Place(network, observation), placeWidth, false) + " " +
        Padded(network.points[observation.from], nameWidth, false) + " " +
        Padded(network.points[observation.to], nameWidth, false) + " " + Padded(Fixed(adjusted.measured, 4), 11, true) +
        " " + Padded(in ? Fixed(adjusted.adjustedValue, 4) : "left out", 11, true) + " " +
        Padded(in ? Fixed(adjusted.vMm, 2) : "", 8, true) + " " + Padded(in ? Fixed(adjusted.sdVMm, 2) : "", 9, true) +
        " " + Padded(in ? Fixed(adjusted.redundancy, 3) : "", 6, true) + " " +
        Padded(in ? Fixed(adjusted.w, 2) : "", 8, true) + (adjusted.suspect ? "  SUSPECT" : "") + "\n";
    out.Append(line);
    out.EndRecord();
  }
}

namespace {

constexpr std::size_t kMostPlotted = 2000;

// The standardized residuals as bars, with the critical value as dashed
// lines above and below; at most kMostPlotted bars (those with the largest
// |w| when there are more), in the order of the observations.
std::string ResidualPlot(const Levelling::Adjustment& adjustment) {
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < adjustment.observations.size(); ++i) {
    const AdjustedObservation& observation = adjustment.observations[i];
    // Only finite residuals get in. The magnitude function below dereferences w unchecked, and a
    // NaN would break the ordering that nth_element and sort rely on.
    if (observation.adjusted && observation.w && std::isfinite(*observation.w)) shown.push_back(i);
  }
  const auto magnitude = [&adjustment](std::size_t i) { return std::fabs(*adjustment.observations[i].w); };
  if (shown.size() > kMostPlotted) {
    // Moves the kMostPlotted largest residuals to the front without ordering them, which is
    // cheaper than a full sort. After the cut, sorting the indexes brings back the order of the
    // observations.
    std::nth_element(shown.begin(), shown.begin() + kMostPlotted, shown.end(),
                     [&magnitude](std::size_t a, std::size_t b) { return magnitude(a) > magnitude(b); });
    shown.resize(kMostPlotted);
    std::sort(shown.begin(), shown.end());
  }
  // Starting from the critical value keeps the dashed lines inside the picture even when every bar
  // is shorter than they are.
  double most = adjustment.critical;
  for (const std::size_t i : shown) most = std::max(most, magnitude(i));
  // Guards the division below: a zero, NaN or infinite maximum would give a scale that cannot be
  // drawn.
  if (!(most > 0) || !std::isfinite(most)) most = 1;
  // The same measures stand as literals in the svg element and in the line coordinates (600, 200
  // and the middle 100), so they must be changed together.
  constexpr double kWidth = 600;
  constexpr double kHeight = 200;
  const double middle = kHeight / 2;
  // Leaves 10 units free above and below, so the largest value reaches 90 from the middle. With a
  // critical value of 3 and a largest |w| of 4.5 the scale is 20, and the dashed lines lie at 40
  // and 160.
  const double scale = (middle - 10) / most;
  std::string svg =
      "<svg class=\"residuals\" xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" height=\"200\" "
      "viewBox=\"0 0 600 200\" role=\"img\" aria-label=\"standardized residuals\">\n";
  // With no residual to show, the division by zero is avoided; the loop is skipped and the plot
  // consists of its three lines.
  const double step = shown.empty() ? kWidth : kWidth / static_cast<double>(shown.size());
  for (std::size_t k = 0; k < shown.size(); ++k) {
    const AdjustedObservation& observation = adjustment.observations[shown[k]];
    const double w = *observation.w;
    // SVG counts y downwards and places a rectangle by its upper edge. A positive w therefore
    // starts above the middle and ends there, while a negative one starts at the middle and hangs
    // down: at scale 20, w = -2 gives y 100 and height 40.
    const double top = w > 0 ? middle - w * scale : middle;
    // A bar takes 80 % of its step, the rest being the gap: ten bars have a step of 60 and a width
    // of 48. At 2000 bars the step is 0.3, and the lower limit of 0.5 keeps them visible, though
    // they then overlap.
    svg += "<rect x=\"" + Fixed(static_cast<double>(k) * step, 2) + "\" y=\"" + Fixed(top, 2) + "\" width=\"" +
           Fixed(std::max(step * 0.8, 0.5), 2) + "\" height=\"" + Fixed(std::fabs(w) * scale, 2) + "\" fill=\"" +
           (observation.suspect ? "#c00" : "#468") + "\"/>\n";
  }
  const std::string upper = Fixed(middle - adjustment.critical * scale, 2);
  const std::string lower = Fixed(middle + adjustment.critical * scale, 2);
  svg += "<line x1=\"0\" x2=\"600\" y1=\"100\" y2=\"100\" stroke=\"#888\"/>\n";
  svg += "<line x1=\"0\" x2=\"600\" y1=\"" + upper + "\" y2=\"" + upper +
         "\" stroke=\"#c00\" stroke-dasharray=\"4 3\"/>\n";
  svg += "<line x1=\"0\" x2=\"600\" y1=\"" + lower + "\" y2=\"" + lower +
         "\" stroke=\"#c00\" stroke-dasharray=\"4 3\"/>\n";
  svg += "</svg>\n";
  return svg;
}

// Takes plain text, not markup, since it goes through HtmlEscaped here; escaping it beforehand
// would do so twice. The class "n" marks number cells for the page's styles.
std::string Cell(const std::string& text, bool number) {
  return std::string(number ? "<td class=\"n\">" : "<td>") + HtmlEscaped(text) + "</td>";
}

}  // namespace

// Writes a section, not a whole page: the caller supplies the document around it.
void WriteAdjustmentHtml(OutputBuffer& out, const NetworkAdjustment& result) {
  const Levelling::Network& network = result.network;
  const Levelling::Adjustment& adjustment = result.adjustment;
  std::string text = "<section class=\"adjustment\" id=\"adjustment\">\n<h2>Adjustment of the network</h2>\n";
  const bool passed = adjustment.globalTest && adjustment.globalTest->passed;
  text += std::string("<p class=\"") + (passed ? "ok" : "fail") + "\"><strong>" + HtmlEscaped(Verdict(adjustment)) +
          "</strong></p>\n";
  // Escaped as a whole because the sentence can contain a file name and point names from the
  // input.
  text += "<p>" + HtmlEscaped(SuspectText(adjustment, network)) + "</p>\n";
  // The sigma entity and the sub tags are markup and must not go through HtmlEscaped; what is
  // joined to them here is fixed text and formatted numbers.
  text += "<p>" + std::string(adjustment.free ? "Free network (the mean height of its points kept). " : "") +
          "Unknowns " + std::to_string(adjustment.unknowns) + ", observations " +
          std::to_string(adjustment.observationCount) + ", redundancy " + std::to_string(adjustment.redundancy) +
          "; &#963;<sub>0</sub> a priori " + Fixed(adjustment.sigmaAprioriMm, 2) + " mm, m<sub>0</sub> a posteriori " +
          (adjustment.m0Mm ? Fixed(adjustment.m0Mm, 2) + " mm" : std::string("none")) + ".</p>\n";
  // The plot goes in unescaped, as it is SVG markup made of fixed text and numbers, without any
  // names.
  text += "<h3>Standardized residuals</h3>\n" + ResidualPlot(adjustment);
  text +=
      "<h3>Points</h3>\n<table>\n<tr><th>point</th><th>height (m)</th><th>sd (mm)</th><th>sd a priori "
      "(mm)</th><th>status</th></tr>\n";
  out.Append(text);
  for (std::size_t i = 0; i < network.points.size() && i < adjustment.points.size(); ++i) {
    const AdjustedPoint& point = adjustment.points[i];
    const bool adjusted = point.status != PointStatus::kNotAdjusted;
    out.Append("<tr>" + Cell(network.points[i], false) + Cell(adjusted ? Fixed(point.height, 4) : "", true) +
               Cell(adjusted ? Fixed(point.sdMm, 2) : "", true) +
               Cell(adjusted ? Fixed(point.sdAprioriMm, 2) : "", true) + Cell(StatusName(point.status), false) +
               "</tr>\n");
    out.EndRecord();
  }
  // The last heading is empty on purpose: its column holds the word "suspect" in the marked rows
  // and is blank in the others, so headings and cells must stay ten each.
  out.Append(
      "</table>\n<h3>Observations</h3>\n<table>\n<tr><th>section</th><th>from</th><th>to</th><th>measured "
      "(m)</th><th>adjusted (m)</th><th>v (mm)</th><th>sd v (mm)</th><th>r</th><th>w</th><th></th></tr>\n");
  for (std::size_t i = 0; i < network.observations.size() && i < adjustment.observations.size(); ++i) {
    const Levelling::NetworkObservation& observation = network.observations[i];
    const AdjustedObservation& adjusted = adjustment.observations[i];
    const bool in = adjusted.adjusted;
    // A suspect row is marked twice, by its class for styling and by the word in its last cell,
    // which remains readable without styles.
    out.Append(std::string(adjusted.suspect ? "<tr class=\"suspect\">" : "<tr>") +
               Cell(Place(network, observation), false) + Cell(network.points[observation.from], false) +
               Cell(network.points[observation.to], false) + Cell(Fixed(adjusted.measured, 4), true) +
               Cell(in ? Fixed(adjusted.adjustedValue, 4) : "left out", true) +
               Cell(in ? Fixed(adjusted.vMm, 2) : "", true) + Cell(in ? Fixed(adjusted.sdVMm, 2) : "", true) +
               Cell(in ? Fixed(adjusted.redundancy, 3) : "", true) + Cell(in ? Fixed(adjusted.w, 2) : "", true) +
               Cell(adjusted.suspect ? "suspect" : "", false) + "</tr>\n");
    out.EndRecord();
  }
  out.Append("</table>\n</section>\n");
  out.EndRecord();
}

}  // namespace Levelview
