// A run's height profile as an inline SVG picture: height against distance
// along the run, points labelled, change points marked, and the known height
// of the closing point drawn where one is given.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_PROFILE_SVG_H
#define TOLVAREN_TOOLS_LEVELVIEW_PROFILE_SVG_H

#include <optional>
#include <string_view>
#include <vector>

#include "levelling/reduction.h"
#include "tools/levelview/output/html/html_output.h"

namespace Levelview {

struct ProfilePoint {
  std::string_view name;  // UTF-8, a view into the RunInput's texts
  double along = 0;       // metres from the run's start
  double height = 0;
  SightRole role = SightRole::kOther;
  bool changePoint = false;
};

struct KnownClosing {
  std::string_view name;  // UTF-8, a view that outlives the picture's writing
  double height = 0;
};

// The sights of a reduced run that have both a height and a place along the
// run, ordered by that place, each point once where consecutive sights
// observe it from both sides. Intermediates stand ahead of the instrument by
// their distance.
std::vector<ProfilePoint> ProfilePoints(const RunInput& run, const RunReduction& reduction);

// Writes one <svg> element, sized for a page and scaling with it. With no
// points it still draws its frame and says that there are no heights to
// draw.
void WriteProfileSvg(HtmlOutput& svg, const std::vector<ProfilePoint>& points,
                     const std::optional<KnownClosing>& known);

}  // namespace Levelview

#endif
