// What the report says of itself: when it was made, by which levelview,
// with which settings, and the adjustment's verdict when there is one. The
// HTML report's first page and the table's overview show it.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_REPORT_FACTS_H
#define TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_REPORT_FACTS_H

#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Levelview {

struct AdjustmentOverview {
  bool tested = false;  // a global test was made
  bool passed = false;
  std::string verdict;  // the global test in words
  std::string suspect;  // the data snooping in words
};

struct ReportFacts {
  std::string date;     // ReportDate
  std::string version;  // levelview's
  // The settings the checks were made with, as (name, value) for a person:
  // the tolerance, the limits given, where the known heights came from.
  std::vector<std::pair<std::string, std::string>> settings;
  std::optional<AdjustmentOverview> adjustment;
};

// When a report or export was made, in UTC.
struct ReportTime {
  long long year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// `sourceDateEpoch` (the SOURCE_DATE_EPOCH environment variable, seconds
// since 1970, so that a report can be made again byte for byte) when it is
// set and a plain count of seconds, else `now`. Takes no locale and no time
// zone.
ReportTime ReportTimeOf(const char* sourceDateEpoch, std::time_t now);

// The report's date, "YYYY-MM-DD HH:MM UTC", of ReportTimeOf.
std::string ReportDate(const char* sourceDateEpoch, std::time_t now);

}  // namespace Levelview

#endif
