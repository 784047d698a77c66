/*
 * Turns a moment, given as text or as a time_t, into UTC calendar fields and a date string with
 * integer arithmetic alone. ReportDate formats what ReportTimeOf works out.
 */
#include "tools/levelview/output/report_facts.h"

#include <cstdint>
#include <cstdio>

namespace Levelview {
namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day) {
  // Counts from 0000-03-01, so that a leap day falls at a year's end. Day 0 becomes 719468: era 4,
  // year 369 of it, day 306, which comes out as 1970-01-01.
  days += 719468;
  // Division truncates towards zero, so negative days are shifted first to round down.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t shifted = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// A plain count of seconds: digits only, not too many.
std::optional<std::int64_t> Seconds(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  std::int64_t seconds = 0;
  int digits = 0;
  for (const char* at = text; *at != '\0'; ++at) {
    // A sign, a space or a thirteenth digit rejects the whole text; twelve digits cannot overflow.
    if (*at < '0' || *at > '9' || ++digits > 12) return std::nullopt;
    seconds = seconds * 10 + (*at - '0');
  }
  return seconds;
}

}  // namespace

ReportTime ReportTimeOf(const char* sourceDateEpoch, std::time_t now) {
  const std::int64_t seconds = Seconds(sourceDateEpoch).value_or(static_cast<std::int64_t>(now));
  constexpr std::int64_t kDay = 86400;
  std::int64_t days = seconds / kDay;
  std::int64_t inDay = seconds % kDay;
  // Before 1970 the remainder is negative: -1 second becomes day -1 at second 86399, 23:59:59 on
  // 1969-12-31.
  if (inDay < 0) {
    inDay += kDay;
    --days;
  }
  ReportTime time;
  std::int64_t year = 0;
  CivilFromDays(days, year, time.month, time.day);
  time.year = static_cast<long long>(year);
  time.hour = static_cast<int>(inDay / 3600);
  time.minute = static_cast<int>(inDay % 3600 / 60);
  time.second = static_cast<int>(inDay % 60);
  return time;
}

std::string ReportDate(const char* sourceDateEpoch, std::time_t now) {
  const ReportTime time = ReportTimeOf(sourceDateEpoch, now);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d UTC", time.year, time.month, time.day, time.hour,
                time.minute);
  return text;
}

}  // namespace Levelview
