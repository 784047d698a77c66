/*
 * Draws the height profile of a levelling run as one SVG element. ProfilePoints joins sights with
 * their reduced results and gives distinct places sorted by distance; ProfileSvg takes such a
 * list, finds the ranges, and builds a Plot that the drawing helpers share to turn metres into
 * picture units. The helpers append to one string, and the order of the calls is the order of
 * painting. ProfileSvg relies on the sorting, both for the line and for choosing the start point.
 */
#include "tools/levelview/profile_svg.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>
#include <utility>

#include "tools/levelview/html_escape.h"
#include "tools/levelview/measure_text.h"

namespace Levelview {
namespace {

// The picture's frame and the plot area inside it, in SVG user units.
constexpr double kWidth = 760;
constexpr double kHeight = 320;
constexpr double kLeft = 84;
constexpr double kRight = 24;
constexpr double kTop = 28;
constexpr double kBottom = 48;
constexpr double kInset = 16;  // between the frame and the first and last points

std::string Coord(double value) { return DecimalText(value, 1); }

// A step of 1, 2 or 5 times a power of ten that cuts `range` into about
// `parts` parts.
double NiceStep(double range, double parts) {
  // `range` has to be above zero for the logarithm. For 2.48 in 8 parts, rough is 0.31 and power
  // 0.1; 0.1 and 0.2 are too small, so the step is 0.5. A rough step above 5 times the power takes
  // the next power of ten.
  const double rough = range / parts;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= rough) return factor * power;
  }
  return 10.0 * power;
}

// A step of 0.05 has a logarithm of about -1.3, floored to -2, hence 2 decimals; a step of 20
// gives -1, clamped to 0.
int DecimalsOf(double step) { return std::clamp(static_cast<int>(-std::floor(std::log10(step))), 0, 4); }

// Maps metres to picture units. Both mappings divide, so maxAlong must not be zero and high must
// lie above low; ProfileSvg chooses its arguments accordingly.
class Plot {
 public:
  Plot(double maxAlong, double low, double high) : maxAlong_(maxAlong), low_(low), high_(high) {}
  // The inset leaves 620 units for the run: distance 0 lands at x = 100 and maxAlong at x = 720.
  double X(double along) const { return kLeft + kInset + along / maxAlong_ * (kWidth - kLeft - kRight - 2 * kInset); }
  // SVG's y grows downward, so the height is taken from the top: high lands at y = 28 and low at y
  // = 272.
  double Y(double height) const { return kTop + (high_ - height) / (high_ - low_) * (kHeight - kTop - kBottom); }
  double Low() const { return low_; }
  double High() const { return high_; }
  double MaxAlong() const { return maxAlong_; }

 private:
  double maxAlong_;
  double low_;
  double high_;
};

std::string GridLine(double x1, double y1, double x2, double y2) {
  return "<line class=\"grid\" x1=\"" + Coord(x1) + "\" y1=\"" + Coord(y1) + "\" x2=\"" + Coord(x2) + "\" y2=\"" +
         Coord(y2) + "\"/>";
}

std::string Tick(double x, double y, const char* anchor, const std::string& text) {
  return "<text class=\"tick\" x=\"" + Coord(x) + "\" y=\"" + Coord(y) + "\" text-anchor=\"" + anchor +
         "\" dominant-baseline=\"middle\">" + text + "</text>";
}

void Grid(const Plot& plot, std::string& svg) {
  const double right = kWidth - kRight;
  const double bottom = kHeight - kBottom;
  const double heightStep = NiceStep(plot.High() - plot.Low(), 8);
  // Counts steps, not metres: with low 9.76 and step 0.5 it is 20, so the first line is at 10.0.
  // Multiplying a whole count each time keeps rounding errors from adding up along the axis.
  const double firstHeight = std::ceil(plot.Low() / heightStep);
  for (int i = 0; (firstHeight + i) * heightStep <= plot.High(); ++i) {
    const double h = (firstHeight + i) * heightStep;
    svg += GridLine(kLeft, plot.Y(h), right, plot.Y(h));
    svg += Tick(kLeft - 6, plot.Y(h), "end", DecimalText(h, DecimalsOf(heightStep)));
  }
  const double alongStep = NiceStep(plot.MaxAlong(), 6);
  // The small allowance keeps the last line when rounding puts it just past the end: 6 * 0.05
  // comes out slightly above 0.3 in binary.
  for (int i = 0; i * alongStep <= plot.MaxAlong() * (1 + 1e-9); ++i) {
    const double a = i * alongStep;
    svg += GridLine(plot.X(a), kTop, plot.X(a), bottom);
    svg += Tick(plot.X(a), bottom + 14, "middle", DecimalText(a, DecimalsOf(alongStep)));
  }
  svg += "<rect class=\"frame\" x=\"" + Coord(kLeft) + "\" y=\"" + Coord(kTop) + "\" width=\"" + Coord(right - kLeft) +
         "\" height=\"" + Coord(bottom - kTop) + "\"/>";
  svg += "<text class=\"axis\" x=\"" + Coord((kLeft + right) / 2) + "\" y=\"" + Coord(kHeight - 8) +
         "\" text-anchor=\"middle\">distance along the run (m)</text>";
  svg += "<text class=\"axis\" transform=\"translate(16 " + Coord((kTop + bottom) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\">height (m)</text>";
}

// `lower` moves an intermediate's label further down, so that neighbouring
// intermediates' labels do not run into each other.
void Marker(const Plot& plot, const ProfilePoint& point, bool end, bool lower, std::string& svg) {
  const double x = plot.X(point.along);
  const double y = plot.Y(point.height);
  const std::string title = "<title>" + HtmlEscaped(point.name) + " " + MetresText(point.height) + " m at " +
                            DecimalText(point.along, 2) + " m</title>";
  // `end` is tested first, so a start point that is also a change point gets the square.
  if (end) {
    svg += "<rect class=\"end\" x=\"" + Coord(x - 5) + "\" y=\"" + Coord(y - 5) + "\" width=\"10\" height=\"10\">" +
           title + "</rect>";
  } else if (point.changePoint) {
    svg += "<path class=\"change\" d=\"M" + Coord(x) + " " + Coord(y - 6) + " L" + Coord(x + 6) + " " + Coord(y + 5) +
           " L" + Coord(x - 6) + " " + Coord(y + 5) + " Z\">" + title + "</path>";
  } else {
    svg += "<circle class=\"" + std::string(point.role == SightRole::kIntermediate ? "intermediate" : "point") +
           "\" cx=\"" + Coord(x) + "\" cy=\"" + Coord(y) + "\" r=\"4\">" + title + "</circle>";
  }
  // Labels sit above the line, intermediates' below it.
  const bool below = point.role == SightRole::kIntermediate;
  // The baseline is 10 units above the point, or 18 below it, or 30 when lowered.
  svg += "<text class=\"label\" x=\"" + Coord(x) + "\" y=\"" + Coord(below ? y + (lower ? 30 : 18) : y - 10) +
         "\" text-anchor=\"middle\">" + HtmlEscaped(point.name) + "</text>";
}

// A one-line key above the plot area.
void Legend(bool known, std::string& svg) {
  const double y = kTop - 12;
  // Entries are placed by fixed advances, since text widths are not known here; a longer caption
  // needs a larger advance after it.
  double x = kLeft;
  svg += "<g class=\"legend\"><rect class=\"end\" x=\"" + Coord(x) + "\" y=\"" + Coord(y - 5) +
         "\" width=\"10\" height=\"10\"/><text x=\"" + Coord(x + 14) + "\" y=\"" + Coord(y + 4) +
         "\">start and closing point</text>";
  x += 170;
  svg += "<path class=\"change\" d=\"M" + Coord(x + 5) + " " + Coord(y - 6) + " L" + Coord(x + 11) + " " +
         Coord(y + 5) + " L" + Coord(x - 1) + " " + Coord(y + 5) + " Z\"/><text x=\"" + Coord(x + 16) + "\" y=\"" +
         Coord(y + 4) + "\">change point</text>";
  x += 120;
  svg += "<circle class=\"intermediate\" cx=\"" + Coord(x + 5) + "\" cy=\"" + Coord(y) + "\" r=\"4\"/><text x=\"" +
         Coord(x + 14) + "\" y=\"" + Coord(y + 4) + "\">intermediate or fixed</text>";
  // This entry comes last, so leaving it out moves none of the others.
  if (known) {
    x += 160;
    svg += "<line class=\"known\" x1=\"" + Coord(x) + "\" y1=\"" + Coord(y) + "\" x2=\"" + Coord(x + 22) + "\" y2=\"" +
           Coord(y) + "\"/><text x=\"" + Coord(x + 28) + "\" y=\"" + Coord(y + 4) + "\">known closing height</text>";
  }
  svg += "</g>";
}

}  // namespace

std::vector<ProfilePoint> ProfilePoints(const RunInput& run, const RunReduction& reduction) {
  std::vector<ProfilePoint> points;
  // The places taken so far, by name and distance along the run: a run has
  // thousands of sights, so they are not searched one by one.
  std::set<std::pair<std::string_view, double>> placed;
  for (std::size_t i = 0; i < run.sights.size(); ++i) {
    // Results are matched to sights by index, so `reduction` must hold one for each sight of
    // `run`, in the same order.
    const SightResult& result = reduction.sights[i];
    if (!result.height || !result.alongRun) continue;
    // A place that is not a number is equal to none.
    const double along = *result.alongRun;
    // The first sight at a place wins, with its height and role. NaN is kept out of the set
    // because it compares as neither less nor greater, and would pass for a duplicate of a place
    // with the same name.
    if (!std::isnan(along) && !placed.insert({run.sights[i].name, along}).second) continue;
    points.push_back(
        {std::string(run.sights[i].name), *result.alongRun, *result.height, result.role, result.changePoint});
  }
  // Stability keeps points at equal distance in the order of their sights, which decides how the
  // line joins them and which one comes first.
  std::stable_sort(points.begin(), points.end(),
                   [](const ProfilePoint& a, const ProfilePoint& b) { return a.along < b.along; });
  return points;
}

std::string ProfileSvg(const std::vector<ProfilePoint>& points, const std::optional<KnownClosing>& known) {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"profile\" viewBox=\"0 0 " + Coord(kWidth) + " " +
                    Coord(kHeight) + "\" role=\"img\" aria-label=\"height profile\">";
  // Returns before front() is called below, which needs at least one point.
  if (points.empty()) {
    svg += "<rect class=\"frame\" x=\"1\" y=\"1\" width=\"" + Coord(kWidth - 2) + "\" height=\"" + Coord(kHeight - 2) +
           "\"/><text class=\"axis\" x=\"" + Coord(kWidth / 2) + "\" y=\"" + Coord(kHeight / 2) +
           "\" text-anchor=\"middle\">no heights to draw</text></svg>";
    return svg;
  }
  double low = points.front().height;
  double high = low;
  double maxAlong = 0;
  for (const ProfilePoint& point : points) {
    low = std::min(low, point.height);
    high = std::max(high, point.height);
    maxAlong = std::max(maxAlong, point.along);
  }
  // The known height widens the range before the margin is added, so its line falls inside the
  // frame.
  if (known) {
    low = std::min(low, known->height);
    high = std::max(high, known->height);
  }
  // Heights from 10 to 12 get 0.24 on each side, so the axis runs from 9.76 to 12.24. The minimum
  // of 0.005 gives a level run a range of 0.01 instead of a division by zero.
  const double margin = std::max((high - low) * 0.12, 0.005);
  // A run whose points all lie at distance 0 gets a length of 1.0, again to avoid dividing by
  // zero.
  const Plot plot(maxAlong > 0 ? maxAlong : 1.0, low - margin, high + margin);
  // Later elements cover earlier ones, so the grid goes first and the markers follow the lines
  // they sit on.
  Grid(plot, svg);

  svg += "<polyline class=\"line\" points=\"";
  for (const ProfilePoint& point : points) svg += Coord(plot.X(point.along)) + "," + Coord(plot.Y(point.height)) + " ";
  svg += "\"/>";
  if (known) {
    const std::string y = Coord(plot.Y(known->height));
    svg += "<line class=\"known\" x1=\"" + Coord(kLeft) + "\" y1=\"" + y + "\" x2=\"" + Coord(kWidth - kRight) +
           "\" y2=\"" + y + "\"/><text class=\"known-label\" x=\"" + Coord(kWidth - kRight - 18) + "\" y=\"" +
           Coord(plot.Y(known->height) + 14) + "\" text-anchor=\"end\">known " + HtmlEscaped(known->name) + " " +
           MetresText(known->height) + "</text>";
  }
  bool lastLowered = false;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The first point is an end whatever its role; after it, a fore sight that is not a change
    // point is one, so a run can show several.
    const bool end = i == 0 || (points[i].role == SightRole::kFore && !points[i].changePoint);
    // Labels alternate within a row of intermediates: the first stays at 18 units, the second
    // drops to 30, the third returns to 18. Any other point between them starts the pattern again.
    const bool lowered = points[i].role == SightRole::kIntermediate && i > 0 &&
                         points[i - 1].role == SightRole::kIntermediate && !lastLowered;
    Marker(plot, points[i], end, lowered, svg);
    lastLowered = lowered;
  }
  Legend(known.has_value(), svg);
  svg += "</svg>";
  return svg;
}

}  // namespace Levelview
