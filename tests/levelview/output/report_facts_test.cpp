// The report's date: from SOURCE_DATE_EPOCH when it is a plain count of
// seconds, else the current time; dates worked out by hand from the days
// since 1970-01-01.
#include "tools/levelview/output/report_facts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LevelviewReportDate, FromSourceDateEpochElseNow) {
  struct Case {
    const char* epoch;  // SOURCE_DATE_EPOCH; null: not set
    std::time_t now;
    std::string date;
  };
  const std::vector<Case> cases = {
      {"0", 5, "1970-01-01 00:00 UTC"},
      // 1717520400 s = 19878 days and 61200 s; 2024-01-01 is day 19723
      // (54 years, 13 of them leap years), day 155 of leap 2024 is 4 June;
      // 61200 s = 17:00.
      {"1717520400", 0, "2024-06-04 17:00 UTC"},
      // 951782400 s = day 11016 = 2000-01-01 (day 10957) + 59: 29 February.
      {"951782400", 0, "2000-02-29 00:00 UTC"},
      // 86399 s: the last minute of the first day, seconds dropped.
      {"86399", 0, "1970-01-01 23:59 UTC"},
      // Not set, empty or no plain count of seconds: the current time.
      {nullptr, 1717520400, "2024-06-04 17:00 UTC"},
      {"", 86400, "1970-01-02 00:00 UTC"},
      {"17e8", 86400, "1970-01-02 00:00 UTC"},
      {"-1", 86400, "1970-01-02 00:00 UTC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Levelview::ReportDate(c.epoch, c.now), c.date) << (c.epoch != nullptr ? c.epoch : "(not set)");
  }
}

}  // namespace
