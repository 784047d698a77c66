// Known heights of points (benchmarks) that a run's closing height is checked
// against: from `--known NAME=HEIGHT` options and `--control FILE` CSV files
// with one "name,height" row per point.
#ifndef TOLVAREN_LEVELLING_KNOWN_HEIGHTS_H
#define TOLVAREN_LEVELLING_KNOWN_HEIGHTS_H

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Levelview {

struct KnownHeight {
  double height = 0;   // metres
  std::string source;  // where it was given: "--known" or "FILE line N"
};

// By point name as it appears in the level file (trailing spaces trimmed).
using KnownHeights = std::map<std::string, KnownHeight, std::less<>>;  // found by string_view too

// A decimal number with a point as decimal mark ("101.9480", "-3", "+0.5"),
// nothing around it; none for anything else, infinities and NaN included.
// Takes no locale.
std::optional<double> ParseDecimal(std::string_view text);

// Adds the value of one `--known` option, "NAME=HEIGHT" (spaces around the
// name and the height are ignored). Returns an empty string, or an error
// message: a missing '=' or name, a height that is not a number, or a name
// already known with another height.
std::string AddKnownOption(std::string_view option, KnownHeights& known);

// Adds the rows of a control file's `text`: one "name,height" row per line
// (LF or CR LF), fields optionally in double quotes (a doubled quote inside
// stands for one), spaces around fields ignored, blank lines skipped, and a
// first row "name,height" taken as a header. A third field, sd_mm (a
// number or empty, header "name,height,sd_mm"), is accepted and ignored, so
// that --heights-out's file reads back. `fileName` names the file in
// sources and messages. A UTF-8 byte-order mark before the first row is
// skipped. Returns an empty string, or the first error as
// "FILE:LINE: what" (line 1 is the first line).
std::string AddControlFile(std::string_view fileName, std::string_view text, KnownHeights& known);

}  // namespace Levelview

#endif
