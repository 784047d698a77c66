/*
 * Builds the whole document as one string, in a single pass: parameters, then points, then height
 * differences. The network gives names and measurements and the adjustment gives results, matched
 * by index, so the adjustment must hold an entry for each point and observation of this same
 * network.
 */
#include "tools/levelview/output/gama_local_document.h"

#include <cstdio>

#include "tools/levelview/output/xml_text.h"

namespace Levelview {

using Levelling::AdjustedObservation;
using Levelling::AdjustedPoint;
using Levelling::NetworkObservation;
using Levelling::PointStatus;

namespace {

// A number in the "C" locale with `decimals` digits after the point.
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

std::string GamaLocalDocument(const Levelling::Network& network, const Levelling::Adjustment& adjustment) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gama-local xmlns=\"http://www.gnu.org/software/gama/gama-local\">\n"
      "<network>\n"
      "<parameters sigma-apr=\"" +
      Fixed(adjustment.sigmaAprioriMm, 3) + "\" conf-pr=\"" + Fixed(adjustment.confidence, 3) +
      "\" sigma-act=\"aposteriori\" />\n"
      "<points-observations>\n";
  const char* adjusted = adjustment.free ? "adj=\"Z\"" : "adj=\"z\"";
  for (std::size_t p = 0; p < network.points.size(); ++p) {
    const AdjustedPoint& point = adjustment.points[p];
    // Skipping writes nothing but still advances p, so names and results stay in step.
    if (point.status == PointStatus::kNotAdjusted) continue;
    xml += "<point id=\"" + XmlText(network.points[p]) + "\" z=\"" + Fixed(point.height, 5) + "\" ";
    // Points that are not known share the one attribute chosen above for the whole network.
    xml += point.status == PointStatus::kKnown ? "fix=\"z\"" : adjusted;
    xml += " />\n";
  }
  xml += "<height-differences>\n";
  for (std::size_t i = 0; i < network.observations.size(); ++i) {
    const AdjustedObservation& observation = adjustment.observations[i];
    if (!observation.adjusted) continue;
    // from and to are indices into network.points, so the ends get the same escaped ids as the
    // points above.
    const NetworkObservation& section = network.observations[i];
    // The length is divided by 1000 for dist: 1250 is written as 1.25000.
    xml += "<dh from=\"" + XmlText(network.points[section.from]) + "\" to=\"" + XmlText(network.points[section.to]) +
           "\" val=\"" + Fixed(section.heightDifference, 5) + "\" stdev=\"" + Fixed(observation.sigmaMm, 3) +
           "\" dist=\"" + Fixed(section.length / 1000.0, 5) + "\" />\n";
  }
  xml += "</height-differences>\n</points-observations>\n</network>\n</gama-local>\n";
  return xml;
}

}  // namespace Levelview
