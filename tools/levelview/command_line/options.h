// The command line of levelview.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_OPTIONS_H
#define TOLVAREN_TOOLS_LEVELVIEW_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

#include "levelling/known_heights.h"
#include "levelling/network/adjustment.h"

namespace Levelview {

enum class OutputFormat { kTable, kJsonLines, kCsv, kHtml };

struct Options {
  OutputFormat format = OutputFormat::kTable;
  std::string pluginPath;  // empty: the plug-in beside the executable
  std::string encoding;    // empty: the default code page
  bool force = false;
  bool strict = false;  // a warning makes the exit status 4
  bool help = false;
  bool version = false;
  KnownHeights known;                             // from --known NAME=HEIGHT
  std::vector<std::string> controlFiles;          // --control FILE, read by the caller
  double toleranceMm = 12.0;                      // --tolerance MM
  std::optional<double> maxImbalance;             // --max-imbalance M
  std::optional<double> maxAccumulatedImbalance;  // --max-accumulated-imbalance M
  std::optional<double> maxSpreadMm;              // --max-spread MM
  // The network adjustment (--adjust and the options that go with it).
  bool adjust = false;
  std::optional<double> sigmaMm;  // --sigma MM; none: the tolerance / 3
  Levelling::Weighting weighting = Levelling::Weighting::kDistance;
  bool free = false;
  double confidence = 0.95;
  double critical = 3.29;
  std::string heightsOut;          // --heights-out FILE
  std::string gamaXml;             // --gama-xml FILE
  bool adjustOptionGiven = false;  // one of the options above but --adjust
  std::string landXml;             // --landxml FILE
  std::vector<std::string> files;
};

// Reads the arguments after the program name. Options and files may come in
// any order; "--" ends the options. On a mistake returns false and describes
// it in `error`.
bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error);

// The text --help prints.
const char* HelpText();

}  // namespace Levelview

#endif
