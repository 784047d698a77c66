// The network as a gama-local input document.
#include "tools/levelview/output/gama_local_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levelling/network/adjust_network.h"
#include "levelling/network/build_network.h"
#include "tests/levelling/network/test_networks.h"

namespace Levelling {
namespace {

// The triangle of the datum tests with A known: B = 101.002, C = 103.004.
const std::vector<Section> kTriangle = {{"A", "B", 1.000, 1}, {"B", "C", 2.000, 1}, {"C", "A", -3.006, 1}};

// The loop misses closure by 1.000 + 2.000 - 3.006 = -0.006. Three sections of equal length share
// that, 0.002 each, which gives B = 101.002 and C = 103.004. The val attributes hold the observed
// differences, not the adjusted ones.
TEST(GamaLocalDocument, WritesPointsAndHeightDifferences) {
  std::vector<Section> sections = kTriangle;
  // Neither X nor Y is joined to A, the one known height, so nothing fixes their level.
  sections.push_back({"X", "Y", 0.5, 1});  // not adjusted: left out
  const std::vector<KnownHeight> known = {{"A", 100.0}};
  const Network network = BuildNetwork(RunsOf(sections), known);
  AdjustmentOptions options;
  // This value comes back as sigma-apr and, for sections of length 1, as stdev.
  options.sigmaMm = 1;
  const Adjustment adjustment = AdjustNetwork(network, known, options);
  EXPECT_EQ(Levelview::GamaLocalDocument(network, adjustment),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<gama-local xmlns=\"http://www.gnu.org/software/gama/gama-local\">\n"
            "<network>\n"
            "<parameters sigma-apr=\"1.000\" conf-pr=\"0.950\" sigma-act=\"aposteriori\" />\n"
            "<points-observations>\n"
            "<point id=\"A\" z=\"100.00000\" fix=\"z\" />\n"
            "<point id=\"B\" z=\"101.00200\" adj=\"z\" />\n"
            "<point id=\"C\" z=\"103.00400\" adj=\"z\" />\n"
            "<height-differences>\n"
            "<dh from=\"A\" to=\"B\" val=\"1.00000\" stdev=\"1.000\" dist=\"1.00000\" />\n"
            "<dh from=\"B\" to=\"C\" val=\"2.00000\" stdev=\"1.000\" dist=\"1.00000\" />\n"
            "<dh from=\"C\" to=\"A\" val=\"-3.00600\" stdev=\"1.000\" dist=\"1.00000\" />\n"
            "</height-differences>\n"
            "</points-observations>\n"
            "</network>\n"
            "</gama-local>\n");
}

TEST(GamaLocalDocument, MarksAFreeNetworksPointsAsItsDatumAndEscapesNames) {
  const std::vector<Section> sections = {{"A&B", "<C>", 1.0, 1}, {"<C>", "A&B", -1.002, 1}};
  const Network network = BuildNetwork(RunsOf(sections), {});
  AdjustmentOptions options;
  options.free = true;
  const std::string xml = Levelview::GamaLocalDocument(network, AdjustNetwork(network, {}, options, {{"A&B", 10.0}}));
  // The capital Z marks a height that takes part in the datum of a free network, whereas the small
  // z of the test above marks a plain unknown.
  EXPECT_NE(xml.find("<point id=\"A&amp;B\" z=\"9.99950\" adj=\"Z\" />\n"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<dh from=\"&lt;C&gt;\" to=\"A&amp;B\" val=\"-1.00200\""), std::string::npos) << xml;
}

// A name with a byte that XML cannot hold (a control character, a byte
// that is no UTF-8) still gives a well-formed document.
TEST(GamaLocalDocument, NamesXmlCannotHoldBecomeReplacementCharacters) {
  // XML 1.0 excludes the character 0x01, and the byte 0xFF occurs nowhere in UTF-8.
  const std::vector<Section> sections = {{"K\x01", "P\xff", 1.0, 1}};
  const std::vector<KnownHeight> known = {{"K\x01", 100.0}};
  const Network network = BuildNetwork(RunsOf(sections), known);
  const std::string xml = Levelview::GamaLocalDocument(network, AdjustNetwork(network, known, AdjustmentOptions()));
  // EF BF BD is U+FFFD in UTF-8, one for each byte replaced.
  EXPECT_NE(xml.find("<dh from=\"K\xEF\xBF\xBD\" to=\"P\xEF\xBF\xBD\""), std::string::npos) << xml;
}

}  // namespace
}  // namespace Levelling
