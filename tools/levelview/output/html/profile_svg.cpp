#include "tools/levelview/output/html/profile_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "tools/levelview/terminal/display_width.h"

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
// The known height's label (11 px type): how far its letters reach above
// and below their baseline, and its gap to its line.
constexpr double kKnownLabelAscent = 9;
constexpr double kKnownLabelDescent = 3;
constexpr double kKnownLabelGap = 3;

// A coordinate with one decimal: a piece for HtmlOutput::Append, as
// Decimal{value, 1} writes it.
struct Coord {
  constexpr explicit Coord(double coordinate) : value(coordinate) {}
  double value;
};
constexpr std::size_t PieceMost(Coord coord) { return Levelview::PieceMost(Decimal{coord.value, 1}); }
char* PutPiece(char* at, Coord coord) { return Levelview::PutPiece(at, Decimal{coord.value, 1}); }

// A step of 1, 2 or 5 times a power of ten that cuts `range` into about
// `parts` parts.
double NiceStep(double range, double parts) {
  const double rough = range / parts;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= rough) return factor * power;
  }
  return 10.0 * power;
}

int DecimalsOf(double step) { return std::clamp(static_cast<int>(-std::floor(std::log10(step))), 0, 4); }

class Plot {
 public:
  Plot(double maxAlong, double low, double high) : maxAlong_(maxAlong), low_(low), high_(high) {}
  double X(double along) const { return kLeft + kInset + along / maxAlong_ * (kWidth - kLeft - kRight - 2 * kInset); }
  double Y(double height) const { return kTop + (high_ - height) / (high_ - low_) * (kHeight - kTop - kBottom); }
  double Low() const { return low_; }
  double High() const { return high_; }
  double MaxAlong() const { return maxAlong_; }

 private:
  double maxAlong_;
  double low_;
  double high_;
};

void GridLine(HtmlOutput& svg, double x1, double y1, double x2, double y2) {
  svg << "<line class=\"grid\" x1=\"" << Coord(x1) << "\" y1=\"" << Coord(y1) << "\" x2=\"" << Coord(x2) << "\" y2=\""
      << Coord(y2) << "\"/>";
}

void Tick(HtmlOutput& svg, double x, double y, std::string_view anchor, Decimal text) {
  svg << "<text class=\"tick\" x=\"" << Coord(x) << "\" y=\"" << Coord(y) << "\" text-anchor=\"" << Markup{anchor}
      << "\" dominant-baseline=\"middle\">" << text << "</text>";
}

void Grid(const Plot& plot, HtmlOutput& svg) {
  const double right = kWidth - kRight;
  const double bottom = kHeight - kBottom;
  const double heightStep = NiceStep(plot.High() - plot.Low(), 8);
  const double firstHeight = std::ceil(plot.Low() / heightStep);
  for (int i = 0; (firstHeight + i) * heightStep <= plot.High(); ++i) {
    const double h = (firstHeight + i) * heightStep;
    GridLine(svg, kLeft, plot.Y(h), right, plot.Y(h));
    Tick(svg, kLeft - 6, plot.Y(h), "end", Decimal{h, DecimalsOf(heightStep)});
  }
  const double alongStep = NiceStep(plot.MaxAlong(), 6);
  for (int i = 0; i * alongStep <= plot.MaxAlong() * (1 + 1e-9); ++i) {
    const double a = i * alongStep;
    GridLine(svg, plot.X(a), kTop, plot.X(a), bottom);
    Tick(svg, plot.X(a), bottom + 14, "middle", Decimal{a, DecimalsOf(alongStep)});
  }
  svg << "<rect class=\"frame\" x=\"" << Coord(kLeft) << "\" y=\"" << Coord(kTop) << "\" width=\""
      << Coord(right - kLeft) << "\" height=\"" << Coord(bottom - kTop) << "\"/>";
  svg << "<text class=\"axis\" x=\"" << Coord((kLeft + right) / 2) << "\" y=\"" << Coord(kHeight - 8)
      << "\" text-anchor=\"middle\">distance along the run (m)</text>";
  svg << "<text class=\"axis\" transform=\"translate(16 " << Coord((kTop + bottom) / 2)
      << ") rotate(-90)\" text-anchor=\"middle\">height (m)</text>";
}

// A point's label is about this wide per cell of its name (11 px bold
// type), with kLabelGap between neighbours.
constexpr double kLabelCell = 7.5;
constexpr double kLabelGap = 6;

double LabelWidth(std::string_view name) { return static_cast<double>(DisplayWidth(name)) * kLabelCell; }

// The rows of labels: one above the line for the points on it, two below
// for the intermediates. A label is drawn only where it fits beside the
// last one drawn in its row, so that a long run shows some names, not a
// black band.
class LabelRows {
 public:
  static constexpr int kAbove = 0;
  static constexpr int kBelow = 1;
  static constexpr int kFurtherBelow = 2;

  // Reserves the room of a label that must be drawn later in `row`, from
  // `left`: the others stay clear of it.
  void KeepFree(int row, double left) { keptFrom_[row] = left; }
  // Whether a label centred at `x`, `width` wide, fits in `row`; if so, its
  // room is taken.
  bool Take(int row, double x, double width) {
    const double left = x - width / 2;
    const double right = x + width / 2;
    if (left < end_[row] || right + kLabelGap > keptFrom_[row]) return false;
    end_[row] = right + kLabelGap;
    return true;
  }
  // The same for the label whose room was kept.
  void TakeKept(int row, double x, double width) {
    end_[row] = x + width / 2 + kLabelGap;
    keptFrom_[row] = 1e300;
  }

 private:
  double end_[3] = {-1e300, -1e300, -1e300};
  double keptFrom_[3] = {1e300, 1e300, 1e300};
};

void Label(const Plot& plot, const ProfilePoint& point, int row, HtmlOutput& svg) {
  const double x = plot.X(point.along);
  const double y = plot.Y(point.height);
  const double labelY = row == LabelRows::kAbove ? y - 10 : (row == LabelRows::kBelow ? y + 18 : y + 30);
  svg.Append("<text class=\"label\" x=\"", Coord(x), "\" y=\"", Coord(labelY), "\" text-anchor=\"middle\">",
             Escaped{point.name}, "</text>");
}

void Marker(const Plot& plot, const ProfilePoint& point, bool end, HtmlOutput& svg) {
  const double x = plot.X(point.along);
  const double y = plot.Y(point.height);
  if (end) {
    svg.Append("<rect class=\"end\" x=\"", Coord(x - 5), "\" y=\"", Coord(y - 5), "\" width=\"10\" height=\"10\">");
  } else if (point.changePoint) {
    // Both lower corners stand at the same height: its text is made once.
    char foot[PieceMost(Coord(0))];
    const Markup footText{std::string_view(foot, static_cast<std::size_t>(PutPiece(foot, Coord(y + 5)) - foot))};
    svg.Append("<path class=\"change\" d=\"M", Coord(x), " ", Coord(y - 6), " L", Coord(x + 6), " ", footText, " L",
               Coord(x - 6), " ", footText, " Z\">");
  } else if (point.role == SightRole::kIntermediate) {
    svg.Append("<circle class=\"intermediate\" cx=\"", Coord(x), "\" cy=\"", Coord(y), "\" r=\"4\">");
  } else {
    svg.Append("<circle class=\"point\" cx=\"", Coord(x), "\" cy=\"", Coord(y), "\" r=\"4\">");
  }
  svg.Append("<title>", Escaped{point.name}, " ", Metres{point.height}, " m at ", Decimal{point.along, 2},
             " m</title>");
  if (end) {
    svg << "</rect>";
  } else if (point.changePoint) {
    svg << "</path>";
  } else {
    svg << "</circle>";
  }
}

// A one-line key above the plot area.
void Legend(bool known, HtmlOutput& svg) {
  const double y = kTop - 12;
  double x = kLeft;
  svg << "<g class=\"legend\"><rect class=\"end\" x=\"" << Coord(x) << "\" y=\"" << Coord(y - 5)
      << "\" width=\"10\" height=\"10\"/><text x=\"" << Coord(x + 14) << "\" y=\"" << Coord(y + 4)
      << "\">start and closing point</text>";
  x += 170;
  svg << "<path class=\"change\" d=\"M" << Coord(x + 5) << " " << Coord(y - 6) << " L" << Coord(x + 11) << " "
      << Coord(y + 5) << " L" << Coord(x - 1) << " " << Coord(y + 5) << " Z\"/><text x=\"" << Coord(x + 16) << "\" y=\""
      << Coord(y + 4) << "\">change point</text>";
  x += 120;
  svg << "<circle class=\"intermediate\" cx=\"" << Coord(x + 5) << "\" cy=\"" << Coord(y) << "\" r=\"4\"/><text x=\""
      << Coord(x + 14) << "\" y=\"" << Coord(y + 4) << "\">intermediate or fixed</text>";
  if (known) {
    x += 160;
    svg << "<line class=\"known\" x1=\"" << Coord(x) << "\" y1=\"" << Coord(y) << "\" x2=\"" << Coord(x + 22)
        << "\" y2=\"" << Coord(y) << "\"/><text x=\"" << Coord(x + 28) << "\" y=\"" << Coord(y + 4)
        << "\">known closing height</text>";
  }
  svg << "</g>";
}

// A set of places, each a name and a distance along the run, that holds at
// most a given number: a table with open addressing, made once per run.
class PlacesTaken {
 public:
  explicit PlacesTaken(std::size_t most) {
    std::size_t size = 16;
    while (size < 2 * most) size *= 2;
    slots_.resize(size);
  }

  // Takes the place of `name` at `along` (a number): false when it was
  // already taken.
  bool Take(std::string_view name, double along) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = Hash(name, along) & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (!slot.taken) {
        slot = {name, along, true};
        return true;
      }
      if (slot.along == along && slot.name == name) return false;
    }
  }

 private:
  struct Slot {
    std::string_view name;
    double along = 0;
    bool taken = false;
  };

  // Equal places hash alike: -0 and 0 are one place.
  static std::size_t Hash(std::string_view name, double along) {
    const double place = along == 0 ? 0.0 : along;
    std::uint64_t hash = 0;
    std::memcpy(&hash, &place, sizeof hash);
    hash *= 0x9E3779B97F4A7C15U;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3U;
    return static_cast<std::size_t>(hash ^ (hash >> 29));
  }

  std::vector<Slot> slots_;
};

}  // namespace

std::vector<ProfilePoint> ProfilePoints(const RunInput& run, const RunReduction& reduction) {
  std::vector<ProfilePoint> points;
  points.reserve(run.sights.size());
  // The places taken so far, by name and distance along the run: a run has
  // thousands of sights, so they are not searched one by one.
  PlacesTaken placed(run.sights.size());
  for (std::size_t i = 0; i < run.sights.size(); ++i) {
    const SightResult& result = reduction.sights[i];
    if (!result.height || !result.alongRun) continue;
    // A place that is not a number is equal to none.
    const double along = *result.alongRun;
    if (!std::isnan(along) && !placed.Take(run.sights[i].name, along)) continue;
    points.push_back({run.sights[i].name, *result.alongRun, *result.height, result.role, result.changePoint});
  }
  std::stable_sort(points.begin(), points.end(),
                   [](const ProfilePoint& a, const ProfilePoint& b) { return a.along < b.along; });
  return points;
}

void WriteProfileSvg(HtmlOutput& svg, const std::vector<ProfilePoint>& points,
                     const std::optional<KnownClosing>& known) {
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"profile\" viewBox=\"0 0 " << Coord(kWidth) << " "
      << Coord(kHeight) << "\" role=\"img\" aria-label=\"height profile\">";
  if (points.empty()) {
    svg << "<rect class=\"frame\" x=\"1\" y=\"1\" width=\"" << Coord(kWidth - 2) << "\" height=\"" << Coord(kHeight - 2)
        << "\"/><text class=\"axis\" x=\"" << Coord(kWidth / 2) << "\" y=\"" << Coord(kHeight / 2)
        << "\" text-anchor=\"middle\">no heights to draw</text></svg>";
    return;
  }
  double low = points.front().height;
  double high = low;
  double maxAlong = 0;
  for (const ProfilePoint& point : points) {
    low = std::min(low, point.height);
    high = std::max(high, point.height);
    maxAlong = std::max(maxAlong, point.along);
  }
  if (known) {
    low = std::min(low, known->height);
    high = std::max(high, known->height);
  }
  const double margin = std::max((high - low) * 0.12, 0.005);
  const Plot plot(maxAlong > 0 ? maxAlong : 1.0, low - margin, high + margin);
  Grid(plot, svg);

  // The line of the run joins the points it passes through: back and fore
  // points. Intermediates are sights off the run, marks without a line.
  svg << "<polyline class=\"line\" points=\"";
  for (const ProfilePoint& point : points) {
    if (point.role == SightRole::kIntermediate) continue;
    svg.Append(Coord(plot.X(point.along)), ",", Coord(plot.Y(point.height)), " ");
  }
  svg << "\"/>";
  if (known) {
    // The label stands clear of its line: above it, or below it where the
    // frame's top leaves no room, at the left, away from the closing point's
    // label, and on a white halo over other lines.
    const double y = plot.Y(known->height);
    const double labelY = y - kKnownLabelGap - kKnownLabelDescent >= kTop + kKnownLabelAscent
                              ? y - kKnownLabelGap - kKnownLabelDescent
                              : y + kKnownLabelGap + kKnownLabelAscent;
    svg << "<line class=\"known\" x1=\"" << Coord(kLeft) << "\" y1=\"" << Coord(y) << "\" x2=\""
        << Coord(kWidth - kRight) << "\" y2=\"" << Coord(y) << "\"/><text class=\"known-label\" x=\""
        << Coord(kLeft + 6) << "\" y=\"" << Coord(labelY) << "\" text-anchor=\"start\">known " << Escaped{known->name}
        << " " << Metres{known->height} << "</text>";
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    const bool end = i == 0 || (points[i].role == SightRole::kFore && !points[i].changePoint);
    Marker(plot, points[i], end, svg);
  }
  // The labels, left to right where they fit; the closing point's always.
  LabelRows rows;
  const ProfilePoint& closing = points.back();
  const bool closingOnLine = closing.role != SightRole::kIntermediate && points.size() > 1;
  if (closingOnLine) rows.KeepFree(LabelRows::kAbove, plot.X(closing.along) - LabelWidth(closing.name) / 2);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const ProfilePoint& point = points[i];
    const double x = plot.X(point.along);
    const double width = LabelWidth(point.name);
    if (closingOnLine && i + 1 == points.size()) {
      rows.TakeKept(LabelRows::kAbove, x, width);
      Label(plot, point, LabelRows::kAbove, svg);
    } else if (point.role != SightRole::kIntermediate) {
      if (rows.Take(LabelRows::kAbove, x, width)) Label(plot, point, LabelRows::kAbove, svg);
    } else if (rows.Take(LabelRows::kBelow, x, width)) {
      Label(plot, point, LabelRows::kBelow, svg);
    } else if (rows.Take(LabelRows::kFurtherBelow, x, width)) {
      Label(plot, point, LabelRows::kFurtherBelow, svg);
    }
  }
  Legend(known.has_value(), svg);
  svg << "</svg>";
}

}  // namespace Levelview
