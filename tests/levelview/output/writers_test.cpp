// The writers print a point's line and values from the texts the sink made
// with them; a record that comes without those texts has them made by the
// writer, to the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "levelling/reduced_run.h"
#include "tests/levelview/output/output_capture.h"
#include "tools/levelview/output/csv_writer.h"
#include "tools/levelview/output/html_writer.h"
#include "tools/levelview/output/json_writer.h"
#include "tools/levelview/output/measure_text.h"
#include "tools/levelview/output/table_writer.h"

namespace Levelview {
namespace {

enum class Format { kTable, kJson, kCsv };

// What `format` writes for one run holding `points`, with `levelling` as
// its reduction when given.
std::string Written(Format format, const std::vector<PointRecord>& points, const ReducedRun* levelling = nullptr) {
  return CapturedOutput([&](OutputBuffer& out) {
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
    // The run stays the caller's: a shared pointer that owns nothing.
    summary.levelling = std::shared_ptr<const ReducedRun>(std::shared_ptr<const ReducedRun>(), levelling);
    writer.RunEnds(summary);
    writer.FileEnds(FileSummary());
  });
}

TEST(LevelviewWriters, ValuesAreWrittenAsTheirShortestTexts) {
  // Shapes each writer treats apart: plain decimals, a negative zero, an
  // exponent, values that are not finite numbers, a missing value.
  const std::vector<std::optional<double>> values = {2.7838,       30.205,    -0.0,         1e-7,    1e21,
                                                     std::nan(""), -HUGE_VAL, std::nullopt, 866.0533};
  std::vector<PointRecord> points;
  for (std::size_t i = 0; i < values.size(); ++i) {
    PointRecord point;
    point.run = 1;
    point.line = static_cast<std::int32_t>(i == 0 ? 123456789 : i + 2);
    point.backSightLine = point.line;  // its own line, whose text the writers reuse
    if (i % 3 == 1) point.foreSightLine = 7;
    point.name = "P" + std::to_string(i);
    point.block = 1;
    point.kind = i == 4 ? 7 : 1;  // a kind outside the four is shown as its number
    point.label = "BS";
    point.valueA = values[i];
    point.valueB = values[values.size() - 1 - i];
    point.value = i % 2 == 0 ? values[i] : std::nullopt;
    points.push_back(point);
  }
  for (const Format format : {Format::kTable, Format::kJson, Format::kCsv}) {
    const std::string text = Written(format, points);
    // The exponent form and JSON's spelling of what is not a finite number.
    EXPECT_NE(text.find("1e-07"), std::string::npos) << static_cast<int>(format);
    EXPECT_NE(text.find("30.205"), std::string::npos) << static_cast<int>(format);
    EXPECT_NE(text.find("866.0533"), std::string::npos) << static_cast<int>(format);
    // The line, and in JSON and CSV the back sight's line, which is the same.
    const std::size_t line = text.find("123456789");
    EXPECT_NE(line, std::string::npos) << static_cast<int>(format);
    if (format != Format::kTable) {
      EXPECT_NE(text.find("123456789", line + 1), std::string::npos) << static_cast<int>(format);
    }
    if (format == Format::kJson) {
      EXPECT_NE(text.find("\"kind\":\"7\","), std::string::npos);
      EXPECT_NE(text.find("\"reading\":-0.0,"), std::string::npos);
      EXPECT_NE(text.find("\"reading\":\"NaN\""), std::string::npos);
      EXPECT_NE(text.find("\"reading\":\"-Infinity\""), std::string::npos);
      // P7 has no reading; P8's value is its reading, P3's has none.
      EXPECT_NE(text.find("\"line\":9,\"name\":\"P7\",\"block\":1,\"value\":null,\"reading\":null,"),
                std::string::npos);
      EXPECT_NE(text.find("\"name\":\"P8\",\"block\":1,\"value\":866.0533,\"reading\":866.0533,\"distance\":2.7838,"),
                std::string::npos);
    }
    if (format == Format::kCsv) {
      EXPECT_NE(text.find(",9,sight,P7,1,,,"), std::string::npos);
    }
  }
}

TEST(LevelviewWriters, JsonEscapesNamesAndLabels) {
  // Short texts are checked 16 bytes at once, longer ones byte by byte: a
  // character to escape at either side of that edge, and texts kept inside
  // the record and outside it.
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"TP1", R"("TP1")"},
      {"", R"("")"},
      {"A\"B", R"("A\"B")"},
      {"back\\slash", R"("back\\slash")"},
      {"\x01", R"("\u0001")"},
      {"tab\there\r\n", R"("tab\there\r\n")"},
      {"\x7F\xE6\xB8\xAC", "\"\x7F\xE6\xB8\xAC\""},
      {"ABCDEFGHIJKLMNO\"", R"("ABCDEFGHIJKLMNO\"")"},
      {"ABCDEFGHIJKLMNOP\"", R"("ABCDEFGHIJKLMNOP\"")"},
      {"ABCDEFGHIJKLMNOPQ", R"("ABCDEFGHIJKLMNOPQ")"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ\x1F", R"("ABCDEFGHIJKLMNOPQRSTUVWXYZ\u001f")"},
  };
  for (const Case& c : cases) {
    PointRecord point;
    point.run = 1;
    point.line = 2;
    point.name = c.text;
    point.label = c.text;
    point.kind = 1;
    const std::string line = Written(Format::kJson, {point});
    EXPECT_NE(line.find(",\"name\":" + c.json + ",\"block\":"), std::string::npos) << c.json << "\n" << line;
    EXPECT_NE(line.find(",\"label\":" + c.json + ",\"kind\":"), std::string::npos) << c.json << "\n" << line;
  }
}

PointRecord Sight(std::int32_t line, std::string_view name, std::optional<std::int32_t> block,
                  std::optional<std::int32_t> kind, std::optional<double> reading, std::optional<double> distance) {
  PointRecord point;
  point.run = 1;
  point.line = line;
  point.name = name;
  point.block = block;
  point.kind = kind;
  point.valueA = reading;
  point.valueB = distance;
  return point;
}

// The table's rows between its heading and the run's end.
std::string TableRows(const std::vector<PointRecord>& points) {
  const std::string text = Written(Format::kTable, points);
  const std::size_t heading = text.find("  line");
  const std::size_t end = text.find("\n\n", heading);
  return text.substr(heading, end - heading + 1);
}

TEST(LevelviewWriters, TableColumnsLineUp) {
  // Numbers on their decimal points, names and kinds flush left, line and
  // block flush right; a wide character takes two cells, a control
  // character shows as its escape, and empty cells are only spaces.
  PointRecord start;
  start.run = 1;
  start.line = 3;
  start.name = "BM01";
  start.value = 102.345;
  start.height = 102.345;
  std::vector<PointRecord> points = {
      start, Sight(4, "BM01", 1, 1, 1.5, 25.25), Sight(5, "\xE6\xB8\xAC\xE9\x87\x8F", 1, 3, -0.0013, std::nullopt),
      Sight(6, "T\x1B", 12, 7, 12.25, 1e-7), Sight(1234, "TP1", std::nullopt, 2, std::nullopt, 3.0)};
  points[1].backSightLine = 4;
  points[1].height = 102.345;
  points[2].height = 103.8463;
  points[4].foreSightLine = 4;
  points[4].height = -0.5;
  EXPECT_EQ(TableRows(points),
            "  line  point  block  kind          reading  distance    value    height  marked\n"
            "     3  BM01                                           102.345  102.3450\n"
            "     4  BM01       1  back           1.5        25.25           102.3450  back\n"
            "     5  \xE6\xB8\xAC\xE9\x87\x8F       1  intermediate  -0.0013                     103.8463\n"
            "     6  T\\x1b     12  7             12.25    1e-07\n"
            "  1234  TP1           fore                       3               -0.5000  fore, line 4\n");
}

TEST(LevelviewWriters, TableShowsControlCharactersOfNamesAsEscapes) {
  // DEL, a C1 control (U+009B, the one-byte escape sequence introducer) and
  // an ESC, each in a name short enough to be looked at 16 bytes at once and
  // in one longer than that.
  const std::string rows = TableRows({Sight(2, "A\x7F", 1, 1, 1.5, 10.0), Sight(3, "\xC2\x9B", 1, 1, 1.5, 10.0),
                                      Sight(4, "ABCDEFGHIJKLMNOPQ\x1B", 1, 1, 1.5, 10.0)});
  for (const char* shown : {"A\\x7f ", "\\u009b ", "ABCDEFGHIJKLMNOPQ\\x1b "}) {
    EXPECT_NE(rows.find(shown), std::string::npos) << shown << "\n" << rows;
  }
  EXPECT_EQ(rows.find_first_of("\x7F\x1B"), std::string::npos) << rows;
}

TEST(LevelviewWriters, TableListsEverySetUpsImbalance) {
  // Many set-ups, one without a distance, some over the limit, and values
  // too large or not numbers, whose texts are long or not decimals.
  ReducedRun run;
  run.settings.maxImbalance = 40.0;
  std::string want = "per set-up ";
  for (int s = 0; s < 700; ++s) {
    SetupCheck check;
    if (s % 7 != 3) check.imbalance = (s % 11 == 5) ? 1e300 : (s % 13 == 6 ? std::nan("") : (s - 350) * 0.125);
    check.imbalanceExceeded = check.imbalance && !(std::abs(*check.imbalance) <= 40.0);
    run.checks.setupChecks.push_back(check);
    want += s == 0 ? "" : ", ";
    want += check.imbalance ? DecimalText(*check.imbalance, 2) : "-";
    if (check.imbalanceExceeded) want += " (over 40.00)";
  }
  run.checks.setups = run.checks.setupChecks.size();
  run.checks.accumulatedImbalance = 1.5;
  const std::string text = Written(Format::kTable, {}, &run);
  EXPECT_NE(text.find("accumulated 1.50 m, " + want + "\n"), std::string::npos) << text;
}

TEST(LevelviewWriters, TableRowsPastTheMeasuredOnesKeepTheirTexts) {
  // Widths come from the first rows of a run; a later row that is wider
  // pushes the columns after it to the right instead of losing text, and
  // the rows after it are aligned again.
  std::vector<PointRecord> points;
  for (std::int32_t line = 1; line <= static_cast<std::int32_t>(TableWriter::kMeasuredRows); ++line) {
    points.push_back(Sight(line, "P", 1, 1, 1.5, 20.0));
  }
  points.push_back(Sight(2000, "LONGNAME", 1, 1, 12345.678, 20.0));
  points.push_back(Sight(2001, "\xE6\xB8\xAC\xE9\x87\x8F\xE9\x87\x8F", 123, 1, 1.25, 2.125));
  points.push_back(Sight(2002, "P", 1, 1, 1.5, 20.0));
  const std::string rows = TableRows(points);
  const std::string last = rows.substr(rows.rfind("  1000"));
  EXPECT_EQ(last,
            "  1000  P          1  back      1.5        20\n"
            "  2000  LONGNAME      1  back  12345.678        20\n"
            "  2001  \xE6\xB8\xAC\xE9\x87\x8F\xE9\x87\x8F    123  back     1.25     2.125\n"
            "  2002  P          1  back      1.5        20\n");
}

}  // namespace
}  // namespace Levelview
