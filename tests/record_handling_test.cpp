// What each record becomes on the host's side: a whole survey against its
// complete call log, then the edges of each record kind.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/import_file.h"

namespace {

// Binary mode keeps line endings as stored, so CRLF and LF stay distinct in comparisons. A file
// that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The log without the calls every line makes, so a case shows only what its
// records produced.
std::string RecordCalls(const std::string& text, RecordingSink& sink) {
  // The sink comes from the caller, so a case can preset its queryAnswer before the import runs.
  std::istringstream log(ImportBytes(text, sink));
  std::string result, call;
  while (std::getline(log, call)) {
    // rfind with position 0 is a prefix test, so BeginImport and SetProgress are dropped whatever
    // arguments follow them. The two calls compared whole are logged without arguments.
    if (call.rfind("BeginImport", 0) == 0 || call == "ContinueImport" || call.rfind("SetProgress", 0) == 0 ||
        call == "EndImport") {
      continue;
    }
    // getline strips the newline. Putting it back gives the same shape as Log(), so the two
    // strings compare directly, and a text whose records produce no calls gives an empty string.
    result += call + '\n';
  }
  return result;
}

// Uses a fresh sink with queryAnswer left at its default. SightLabels relies on that default
// letting both the back and the fore check mark their lines.
std::string RecordCalls(const std::string& text) {
  RecordingSink sink;
  return RecordCalls(text, sink);
}

// `right` aligns the text to the right, so the fill goes in front: "1.25" at width 10 becomes six
// spaces and then the text. The size test keeps the unsigned subtraction from wrapping. Text
// longer than the width is not cut and pushes later columns along.
std::string Padded(std::string_view text, std::size_t width, bool right) {
  const std::string fill(text.size() < width ? width - text.size() : 0, ' ');
  return right ? fill + std::string(text) : std::string(text) + fill;
}

// A sight record with its fields in their columns.
std::string Sight(std::string_view name, std::string_view a, std::string_view b, std::string_view label) {
  // Counting from 0, the name starts at column 4, value A at 8, value B at 18 and the label at 28.
  // Padding a short name is why "TP1" is expected back as 'TP1 '.
  return "63NM" + Padded(name, 4, false) + Padded(a, 10, true) + Padded(b, 10, true) + Padded(label, 16, false) + "\n";
}

// A run start with its point name and value in their columns.
std::string RunStart(std::string_view name, std::string_view value) {
  // Code and name are padded together to 24 characters, which puts the value in columns 24 to 33
  // for a name of up to 20 characters.
  return Padded("61NM" + std::string(name), 24, false) + Padded(value, 10, true) + "\n";
}

// Goes through ImportBytes and not RecordCalls, so the begin, progress, continue and end calls are
// compared too. The comparison is byte for byte, so survey.log must keep its line endings.
TEST(RecordHandling, WholeSurvey) {
  const std::string data = TOLVAREN_TEST_DATA;
  EXPECT_EQ(ImportBytes(ReadFile(data + "/survey.sdr")), ReadFile(data + "/survey.log"));
}

// `text` may hold several records, as the job cases in RunStarts do. `name` appears only in the
// failure message.
struct RecordCase {
  const char* name;
  std::string text;
  std::string expected;
};

// Takes a half-open pointer range so that arrays of different lengths can share it. EXPECT lets
// the remaining cases run after a failure, and each case is imported with its own sink and plug-in
// object.
void ExpectCases(const RecordCase* begin, const RecordCase* end) {
  for (const RecordCase* c = begin; c != end; ++c) {
    EXPECT_EQ(RecordCalls(c->text), c->expected) << c->name;
  }
}

// A sight is committed however short it is. Missing or empty values are passed as 0, while
// SetSightKind is left out when there is no known label.
TEST(RecordHandling, SightFields) {
  // "63NMP0011" has one character in the value A field and reads as 0, while "63NMP00112" has two
  // and reads as 12. A decimal comma works like a point, so "-3,5" is -3.5 and "1,5e-2" is 0.015.
  // Negative zero keeps its sign, and 1e400 overflows to inf. The doubled backslashes in the
  // expected names are literal text, because the log writes such bytes as escapes.
  const RecordCase cases[] = {
      {"all fields", Sight("TP1", "1.25", "-3,5", "IS"),
       Log({"BeginPoint", "SetPointName 'TP1 '", "SetBlockNumber 0", "SetSightValueA 1.25", "SetSightValueB -3.5",
            "SetSightKind 3", "CommitPoint"})},
      {"shorter than the label", "63NMP1\n",
       Log({"BeginPoint", "SetPointName 'P1'", "SetBlockNumber 0", "SetSightValueA 0", "SetSightValueB 0",
            "CommitPoint"})},
      {"nine characters: value A is empty", "63NMP0011\n",
       Log({"BeginPoint", "SetPointName 'P001'", "SetBlockNumber 0", "SetSightValueA 0", "SetSightValueB 0",
            "CommitPoint"})},
      {"ten characters: value A is what is there", "63NMP00112\n",
       Log({"BeginPoint", "SetPointName 'P001'", "SetBlockNumber 0", "SetSightValueA 12", "SetSightValueB 0",
            "CommitPoint"})},
      {"only the code", "63\n",
       Log({"BeginPoint", "SetPointName ''", "SetBlockNumber 0", "SetSightValueA 0", "SetSightValueB 0",
            "CommitPoint"})},
      {"bytes above 127 in the name", Sight("\xC4\xD6\xDC\xFF", "", "", "FIX2"),
       Log({"BeginPoint", "SetPointName '\\xC4\\xD6\\xDC\\xFF'", "SetBlockNumber 0", "SetSightValueA 0",
            "SetSightValueB 0", "SetSightKind 4", "CommitPoint"})},
      {"odd values", Sight("N1", "-0", "nan", "") + Sight("N2", "1e400", "1,5e-2", ""),
       Log({"BeginPoint", "SetPointName 'N1  '", "SetBlockNumber 0", "SetSightValueA -0",
            "SetSightValueB nan(0x7FF8000000000000)", "CommitPoint", "BeginPoint", "SetPointName 'N2  '",
            "SetBlockNumber 0", "SetSightValueA inf", "SetSightValueB 0.015", "CommitPoint"})},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

// Which labels give which kind, and which run the back or fore check.
TEST(RecordHandling, SightLabels) {
  // `kindCalls` holds just the calls between the two values and CommitPoint. It is empty for a
  // label that gives no kind.
  struct LabelCase {
    std::string label;
    std::string kindCalls;
  };
  // Spaces around a label are ignored, but a tab or an inner space makes it unknown, and case
  // matters. The suffix may be absent, 1 or 2; "BS3" and "FIX3" match nothing. The marked line is
  // 1 because the sight is the first line of the file.
  const LabelCase cases[] = {
      {"BS", Log({"SetSightKind 1", "QuerySightKind -1", "MarkBackSightLine 1"})},
      {"BS1", Log({"SetSightKind 1", "QuerySightKind -1", "MarkBackSightLine 1"})},
      {"BS2", Log({"SetSightKind 1", "QuerySightKind -1", "MarkBackSightLine 1"})},
      {"FS", Log({"SetSightKind 2", "QuerySightKind -1", "MarkForeSightLine 1"})},
      {"FS1", Log({"SetSightKind 2", "QuerySightKind -1", "MarkForeSightLine 1"})},
      {"  FS1           ", Log({"SetSightKind 2", "QuerySightKind -1", "MarkForeSightLine 1"})},
      {"FS2", Log({"SetSightKind 2", "QuerySightKind -1", "MarkForeSightLine 1"})},
      {"IS", Log({"SetSightKind 3"})},
      {"IS1", Log({"SetSightKind 3"})},
      {"IS2", Log({"SetSightKind 3"})},
      {"FIX", Log({"SetSightKind 4"})},
      {"FIX1", Log({"SetSightKind 4"})},
      {"FIX2", Log({"SetSightKind 4"})},
      {"bs", ""},
      {"BS3", ""},
      {"B S", ""},
      {"\tBS", ""},
      {"FIX3", ""},
      {"BS FS", ""},
      {"", ""},
  };
  for (const LabelCase& c : cases) {
    // An unknown label changes nothing else: the point still gets its name, block and values and
    // is committed.
    const std::string expected =
        Log({"BeginPoint", "SetPointName 'P   '", "SetBlockNumber 0", "SetSightValueA 1", "SetSightValueB 2"}) +
        c.kindCalls + "CommitPoint\n";
    EXPECT_EQ(RecordCalls(Sight("P", "1", "2", c.label)), expected) << "label '" << c.label << "'";
  }
}

// The host's answer decides whether the plug-in marks the line.
TEST(RecordHandling, BackAndForeChecksFollowTheHostsAnswer) {
  // `answer` is what the sink returns from QuerySightKind, and `expected` covers the calls from
  // SetSightKind up to CommitPoint.
  struct AnswerCase {
    std::string label;
    std::int32_t answer;
    std::string expected;
  };
  // A back sight is marked only on answer 1 and a fore sight only on answer 2, the same numbers
  // SetSightKind was given. With another answer the mark is left out and the point is still
  // committed.
  const AnswerCase cases[] = {
      {"BS", 1, Log({"SetSightKind 1", "QuerySightKind -1", "MarkBackSightLine 2"})},
      {"BS", 2, Log({"SetSightKind 1", "QuerySightKind -1"})},
      {"BS", 0, Log({"SetSightKind 1", "QuerySightKind -1"})},
      {"FS", 2, Log({"SetSightKind 2", "QuerySightKind -1", "MarkForeSightLine 2"})},
      {"FS", 1, Log({"SetSightKind 2", "QuerySightKind -1"})},
      {"FS2", -1, Log({"SetSightKind 2", "QuerySightKind -1"})},
  };
  for (const AnswerCase& c : cases) {
    RecordingSink sink;
    // Must be set before RecordCalls, since the plug-in asks during the import.
    sink.queryAnswer = c.answer;
    const std::string expected =
        Log({"BeginPoint", "SetPointName 'P   '", "SetBlockNumber 0", "SetSightValueA 1", "SetSightValueB 2"}) +
        c.expected + "CommitPoint\n";
    EXPECT_EQ(RecordCalls("\n" + Sight("P", "1", "2", c.label), sink), expected) << c.label << " answered " << c.answer;
  }
}

// After a note naming a paired order, the numbered back and fore sights are
// no longer checked; the plain ones still are. Nothing switches it off.
TEST(RecordHandling, PairedProcedure) {
  // One numbered back sight, one numbered fore sight and one plain back sight, so a single import
  // shows which checks the note affects.
  const std::string sights = Sight("A", "1", "1", "BS1") + Sight("B", "1", "1", "FS2") + Sight("C", "1", "1", "BS");
  const std::string paired =
      Log({"BeginPoint",          "SetPointName 'A   '", "SetBlockNumber 0", "SetSightValueA 1",    "SetSightValueB 1",
           "SetSightKind 1",      "CommitPoint",         "BeginPoint",       "SetPointName 'B   '", "SetBlockNumber 0",
           "SetSightValueA 1",    "SetSightValueB 1",    "SetSightKind 2",   "CommitPoint",         "BeginPoint",
           "SetPointName 'C   '", "SetBlockNumber 0",    "SetSightValueA 1", "SetSightValueB 1",    "SetSightKind 1",
           "QuerySightKind -1",   "MarkBackSightLine 4", "CommitPoint"});
  const std::string unpaired = Log(
      {"BeginPoint",          "SetPointName 'A   '", "SetBlockNumber 0",    "SetSightValueA 1", "SetSightValueB 1",
       "SetSightKind 1",      "QuerySightKind -1",   "MarkBackSightLine 2", "CommitPoint",      "BeginPoint",
       "SetPointName 'B   '", "SetBlockNumber 0",    "SetSightValueA 1",    "SetSightValueB 1", "SetSightKind 2",
       "QuerySightKind -1",   "MarkForeSightLine 3", "CommitPoint",         "BeginPoint",       "SetPointName 'C   '",
       "SetBlockNumber 0",    "SetSightValueA 1",    "SetSightValueB 1",    "SetSightKind 1",   "QuerySightKind -1",
       "MarkBackSightLine 4", "CommitPoint"});
  struct NoteCase {
    std::string note;
    bool paired;
  };
  // The four-letter order has to follow "LVProcess:", with or without a space, and in capitals;
  // "BF" alone is not enough. The first four characters can vary, even "XXXX", but a 10 record is
  // a job and does not count as a note. The empty note still leaves a blank first line, so the
  // expected line numbers hold.
  const NoteCase cases[] = {
      {"13NMLVProcess:BFFB", true},   {"13NMLVProcess: FBBF", true},   {"06NMLVProcess: BFBF", true},
      {"00NMLVProcess: BBFF", true},  {"XXXXLVProcess: FFBB", true},   {"13NMLVProcess: BF", false},
      {"13NMLVProcess: bffb", false}, {"13NM BFFB LVProcess:", false}, {"BFFB LVProcess:", false},
      {"13NMProcess: BFFB", false},   {"10NMLVProcess: BFFB", false},  {"", false},
  };
  for (const NoteCase& c : cases) {
    // Both expected logs start with the sights because the note itself produces no record calls.
    EXPECT_EQ(RecordCalls(c.note + "\n" + sights), c.paired ? paired : unpaired) << "'" << c.note << "'";
  }
  // A later note without the order does not switch the procedure off.
  const std::string later = "13NMLVProcess: BFFB\n13NMLVProcess: BF\n" + sights;
  // Looks for a fragment because the second note shifts the line numbers. Only A can match: its
  // kind is followed directly by CommitPoint when the procedure is on, whereas a checked sight has
  // QuerySightKind in between.
  EXPECT_NE(RecordCalls(later).find("SetSightKind 1\nCommitPoint"), std::string::npos);
}

// The run name and the two procedure flags come before the point. SetPointValue is called in every
// case here, but CommitPoint follows only when the value differs from zero.
TEST(RecordHandling, RunStarts) {
  // Blank, unreadable and both zeros count as zero, so the point stays uncommitted; NaN does not
  // equal zero and is committed. A job record adds its text, stripped of outer spaces, and " - "
  // before the point name, even when that text is empty. The literal is split after \xFC because
  // the following "d" would otherwise be read as another hex digit.
  const RecordCase cases[] = {
      {"value commits the point", RunStart("BM1", "100,125"),
       Log({"SetRunName 'BM1 '", "SetPairedProcedureB false", "SetPairedProcedureA false", "BeginPoint",
            "SetPointName 'BM1 '", "SetPointValue 100.125", "CommitPoint"})},
      {"blank value: begun, not committed", RunStart("BM1", ""),
       Log({"SetRunName 'BM1 '", "SetPairedProcedureB false", "SetPairedProcedureA false", "BeginPoint",
            "SetPointName 'BM1 '", "SetPointValue 0"})},
      {"zero", RunStart("BM1", "0.000"),
       Log({"SetRunName 'BM1 '", "SetPairedProcedureB false", "SetPairedProcedureA false", "BeginPoint",
            "SetPointName 'BM1 '", "SetPointValue 0"})},
      {"negative zero", RunStart("BM1", "-0"),
       Log({"SetRunName 'BM1 '", "SetPairedProcedureB false", "SetPairedProcedureA false", "BeginPoint",
            "SetPointName 'BM1 '", "SetPointValue -0"})},
      {"unreadable", RunStart("BM1", "n/a"),
       Log({"SetRunName 'BM1 '", "SetPairedProcedureB false", "SetPairedProcedureA false", "BeginPoint",
            "SetPointName 'BM1 '", "SetPointValue 0"})},
      {"NaN is committed", RunStart("BM1", "NAN"),
       Log({"SetRunName 'BM1 '", "SetPairedProcedureB false", "SetPairedProcedureA false", "BeginPoint",
            "SetPointName 'BM1 '", "SetPointValue nan(0x7FF8000000000000)", "CommitPoint"})},
      {"value field cut short", "61NMBM01                 12\n",
       Log({"SetRunName 'BM01'", "SetPairedProcedureB false", "SetPairedProcedureA false", "BeginPoint",
            "SetPointName 'BM01'", "SetPointValue 12", "CommitPoint"})},
      {"name only", "61NMBM\n",
       Log({"SetRunName 'BM'", "SetPairedProcedureB false", "SetPairedProcedureA false", "BeginPoint",
            "SetPointName 'BM'", "SetPointValue 0"})},
      {"job names the runs", "10NM  Nordhang  \n" + RunStart("A1", "5"),
       Log({"SetRunName 'Nordhang - A1  '", "SetPairedProcedureB false", "SetPairedProcedureA false", "BeginPoint",
            "SetPointName 'A1  '", "SetPointValue 5", "CommitPoint"})},
      {"latest job wins", "10NMOld\n10NMNew\n" + RunStart("A1", "5"),
       Log({"SetRunName 'New - A1  '", "SetPairedProcedureB false", "SetPairedProcedureA false", "BeginPoint",
            "SetPointName 'A1  '", "SetPointValue 5", "CommitPoint"})},
      {"empty job", "10NM\n" + RunStart("A1", "5"),
       Log({"SetRunName ' - A1  '", "SetPairedProcedureB false", "SetPairedProcedureA false", "BeginPoint",
            "SetPointName 'A1  '", "SetPointValue 5", "CommitPoint"})},
      {"blank job", "10NM    \n" + RunStart("A1", "5"),
       Log({"SetRunName ' - A1  '", "SetPairedProcedureB false", "SetPairedProcedureA false", "BeginPoint",
            "SetPointName 'A1  '", "SetPointValue 5", "CommitPoint"})},
      {"job keeps tabs and bytes above 127",
       "10NM\tS\xFC"
       "d \n" +
           RunStart("A1", "5"),
       Log({"SetRunName '\\x09S\\xFCd - A1  '", "SetPairedProcedureB false", "SetPairedProcedureA false", "BeginPoint",
            "SetPointName 'A1  '", "SetPointValue 5", "CommitPoint"})},
      {"paired run", "13NMLVProcess: BFFB\n" + RunStart("A1", "5"),
       Log({"SetRunName 'A1  '", "SetPairedProcedureB true", "SetPairedProcedureA true", "BeginPoint",
            "SetPointName 'A1  '", "SetPointValue 5", "CommitPoint"})},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

TEST(RecordHandling, BlockNumbers) {
  // `record` is the whole block line without its newline, so cases can cut the field short or
  // overfill it.
  struct BlockCase {
    std::string record;
    std::int32_t expected;
  };
  // The number is read from the five characters after "62NM", so "123456789" gives 12345. Reading
  // stops at the first character that does not fit: "12A34" gives 12 and " 1 2 " gives 1. A sign
  // is accepted, and a blank or absent field gives 0.
  const BlockCase cases[] = {
      {"62NM   17", 17}, {"62NM00012", 12}, {"62NM12A34", 12}, {"62NM-0001", -1}, {"62NM     ", 0},
      {"62NM", 0},       {"62NM1", 1},      {"62NM 1 2 ", 1},  {"62NM+0042", 42}, {"62NM123456789", 12345},
  };
  for (const BlockCase& c : cases) {
    // Block 9 is set first so that an expected 0 shows the record replaced the earlier number and
    // was not simply ignored.
    const std::string calls = RecordCalls("62NM    9\n" + c.record + "\n" + Sight("P", "", "", ""));
    // The newline in the search text ends the number; without it, an expected 1 would also be
    // found in 12 or 17.
    EXPECT_NE(calls.find("SetBlockNumber " + std::to_string(c.expected) + "\n"), std::string::npos)
        << "'" << c.record << "' gave " << calls;
  }
  // A sight before any block record has block 0; a block stays until the next.
  EXPECT_EQ(RecordCalls(Sight("P", "", "", "") + "62NM    3\n" + Sight("P", "", "", "") + Sight("P", "", "", "")),
            Log({"BeginPoint", "SetPointName 'P   '", "SetBlockNumber 0", "SetSightValueA 0", "SetSightValueB 0",
                 "CommitPoint", "BeginPoint", "SetPointName 'P   '", "SetBlockNumber 3", "SetSightValueA 0",
                 "SetSightValueB 0", "CommitPoint", "BeginPoint", "SetPointName 'P   '", "SetBlockNumber 3",
                 "SetSightValueA 0", "SetSightValueB 0", "CommitPoint"}));
}

}  // namespace
