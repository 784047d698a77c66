/*
 * Writes one row per known or adjusted point, pairing names and results by index, so the
 * adjustment must come from this same network.
 */
#include "levelling/network/heights_csv.h"

#include <cstdio>

namespace Levelling {
namespace {

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    // A quote inside the field is doubled: a"b is written as "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string HeightsCsv(const Network& network, const Adjustment& adjustment) {
  std::string csv = "name,height,sd_mm\r\n";
  char number[64];
  for (std::size_t p = 0; p < network.points.size(); ++p) {
    const AdjustedPoint& point = adjustment.points[p];
    if (point.status == PointStatus::kNotAdjusted) continue;
    csv += CsvField(network.points[p]);
    std::snprintf(number, sizeof number, ",%.5f,", point.height);
    csv += number;
    // The comma before this field is already written, so the row keeps three fields even when it
    // is empty.
    if (point.sdMm) {
      std::snprintf(number, sizeof number, "%.2f", *point.sdMm);
      csv += number;
    }
    csv += "\r\n";
  }
  return csv;
}

}  // namespace Levelling
