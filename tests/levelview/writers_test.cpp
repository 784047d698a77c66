// The writers print a point's values from the texts the sink made with them;
// a record that comes without those texts has them made by the writer, to
// the same bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/levelview/output_formats.h"

namespace Levelview {
namespace {

enum class Format { kTable, kJson, kCsv };

// What `format` writes for one run holding `points`.
std::string Written(Format format, const std::vector<PointRecord>& points) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  {
    OutputBuffer out(fileno(file));
    TableWriter table(out);
    JsonLinesWriter json(out);
    CsvWriter csv(out);
    RecordReceiver& writer = format == Format::kTable  ? static_cast<RecordReceiver&>(table)
                             : format == Format::kJson ? static_cast<RecordReceiver&>(json)
                                                       : static_cast<RecordReceiver&>(csv);
    writer.FileBegins({"run.sdr", 100});
    RunHeading run;
    run.number = 1;
    run.name = "JOB";
    writer.RunBegins(run);
    for (const PointRecord& point : points) writer.PointCommitted(point);
    RunSummary summary;
    summary.number = 1;
    summary.points = points.size();
    writer.RunEnds(summary);
    writer.FileEnds(FileSummary());
    EXPECT_TRUE(out.Flush());
  }
  std::string text;
  std::rewind(file);
  char buffer[4096];
  for (std::size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
  std::fclose(file);
  return text;
}

TEST(LevelviewWriters, ValuesWithoutMadeTextsAreWrittenTheSame) {
  // Shapes each writer treats apart: plain decimals, a negative zero, an
  // exponent, values that are not finite numbers, a missing value.
  const std::vector<std::optional<double>> values = {2.7838,       30.205,    -0.0,         1e-7,    1e21,
                                                     std::nan(""), -HUGE_VAL, std::nullopt, 866.0533};
  std::vector<PointRecord> made;
  std::vector<PointRecord> bare;
  for (std::size_t i = 0; i < values.size(); ++i) {
    PointRecord point;
    point.run = 1;
    point.line = static_cast<std::int32_t>(i + 2);
    point.name = "P" + std::to_string(i);
    point.block = 1;
    point.kind = 1;
    point.label = "BS";
    point.valueA = values[i];
    point.valueB = values[values.size() - 1 - i];
    point.value = i % 2 == 0 ? values[i] : std::nullopt;
    bare.push_back(point);
    for (auto [value, text] : {std::pair{&point.value, &point.valueText},
                               {&point.valueA, &point.valueAText},
                               {&point.valueB, &point.valueBText}}) {
      if (*value) text->Set(**value);
    }
    made.push_back(point);
  }
  for (const Format format : {Format::kTable, Format::kJson, Format::kCsv}) {
    const std::string withTexts = Written(format, made);
    EXPECT_EQ(Written(format, bare), withTexts) << static_cast<int>(format);
    // The texts are the values' own: the exponent form and JSON's spelling
    // of what is not a finite number among them.
    EXPECT_NE(withTexts.find("1e-07"), std::string::npos) << static_cast<int>(format);
    if (format == Format::kJson) {
      EXPECT_NE(withTexts.find("\"reading\":-0.0,"), std::string::npos);
      EXPECT_NE(withTexts.find("\"reading\":\"NaN\""), std::string::npos);
      EXPECT_NE(withTexts.find("\"reading\":\"-Infinity\""), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace Levelview
