// Fuzz target for levelview's raw-line checks, its reduction and its
// writers: the fuzzer's bytes become a level file, which the plug-in imports
// into levelview's own sink, whose records go through the heights stage to
// the JSON Lines, CSV, table and HTML writers at once, and into the LandXML
// document. Every JSON line must parse as one JSON object of valid UTF-8,
// every CSV row must have the header's number of fields, both must hold the
// same points, the HTML page must end, and the LandXML document must be
// valid UTF-8 with only the characters XML allows and its tags balanced.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/loaded_plugin.h"
#include "tests/support/temp_file.h"
#include "tools/levelview/import/import_sink.h"
#include "tools/levelview/output/csv_writer.h"
#include "tools/levelview/output/html_writer.h"
#include "tools/levelview/output/json_writer.h"
#include "tools/levelview/output/landxml_document.h"
#include "tools/levelview/output/table_writer.h"
#include "tools/levelview/stages/heights_stage.h"
#include "tools/levelview/stages/job_overview_stage.h"
#include "tools/levelview/stages/landxml_collector.h"
#include "tools/levelview/terminal/error_stream.h"

namespace {

using namespace Levelview;

// The text is a view that need not end in a NUL, so its length goes to printf as a precision,
// which must be an int. The cap of 400 bytes keeps the message readable when a whole document is
// passed.
[[noreturn]] void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(std::min<std::size_t>(text.size(), 400)), text.data());
  std::abort();
}

// A strict JSON reader that only says whether the text is one value.
class JsonCheck {
 public:
  // The caller's text is viewed, not copied, so it must outlive the check.
  explicit JsonCheck(std::string_view text) : text_(text) {}
  // Each method below reads at at_ and moves it past what it accepts. A false goes straight up to
  // here without stepping back, so an object serves for one call. The first byte itself must be
  // '{': " {}" and "[1]" are both refused, though each is valid JSON. An empty text already fails
  // in Value, before text_[0] is read.
  bool Object() {
    Blank();
    if (!Value(0)) return false;
    Blank();
    return at_ == text_.size() && text_[0] == '{';
  }

 private:
  // The outer value has depth 0 and the values inside it depth 1; refusing depth 17 bounds the
  // recursion. The end test comes first because the switch reads text_[at_].
  bool Value(int depth) {
    if (depth > 16 || at_ == text_.size()) return false;
    switch (text_[at_]) {
      case '{':
        return Members(depth);
      case '[':
        return Elements(depth);
      case '"':
        return String();
      case 't':
        return Word("true");
      case 'f':
        return Word("false");
      case 'n':
        return Word("null");
      default:
        // Any other character lands here and is refused unless it starts a number, so a stray ']'
        // or ',' where a value is due fails too.
        return Number();
    }
  }
  // Called with at_ on the '{' that Value saw. An empty object is taken first; after a comma
  // another name must follow, so {"a":1,} is refused.
  bool Members(int depth) {
    ++at_;
    Blank();
    if (Take('}')) return true;
    do {
      Blank();
      if (!String()) return false;
      Blank();
      if (!Take(':')) return false;
      Blank();
      if (!Value(depth + 1)) return false;
      Blank();
    } while (Take(','));
    return Take('}');
  }
  // Works as Members does, without names: in [1,] the value after the comma is ']', which Number
  // refuses.
  bool Elements(int depth) {
    ++at_;
    Blank();
    if (Take(']')) return true;
    do {
      Blank();
      if (!Value(depth + 1)) return false;
      Blank();
    } while (Take(','));
    return Take(']');
  }
  bool String() {
    if (!Take('"')) return false;
    while (at_ < text_.size()) {
      // Read as unsigned, since a plain char may be negative for bytes from 0x80 up and would then
      // pass for a control character below.
      const auto c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return true;
      // JSON allows control characters in a string only in escaped form, so a raw tab or line feed
      // from the level file must not get through.
      if (c < 0x20) return false;
      if (c == '\\') {
        if (at_ == text_.size()) return false;
        const char e = text_[at_++];
        if (e == 'u') {
          for (int i = 0; i < 4; ++i) {
            if (at_ == text_.size() || std::isxdigit(static_cast<unsigned char>(text_[at_++])) == 0) return false;
          }
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
          return false;
        }
      } else if (c >= 0x80 && !Utf8Tail(c)) {
        return false;
      }
    }
    return false;
  }
  // Takes the continuation bytes after a lead byte that is already consumed: 0xC3 needs one, 0xE2
  // two, 0xF0 three. The lead bytes 0x80 to 0xC1 give -1. Those above 0xF4 come out of the first
  // line with 2 and are refused by the second.
  bool Utf8Tail(unsigned char lead) {
    const int more = lead >= 0xF0 && lead <= 0xF4 ? 3 : (lead >= 0xE0 ? 2 : (lead >= 0xC2 && lead < 0xE0 ? 1 : -1));
    if (more < 0 || lead > 0xF4) return false;
    for (int i = 0; i < more; ++i) {
      if (at_ == text_.size() || (static_cast<unsigned char>(text_[at_++]) & 0xC0) != 0x80) return false;
    }
    return true;
  }
  // After a leading 0 no further digit is taken: "01" stops at the 1, and the caller refuses it
  // because neither a comma, a closing bracket nor the end follows. A point or an exponent must
  // have digits after it.
  bool Number() {
    const std::size_t start = at_;
    Take('-');
    if (Take('0')) {
    } else if (!Digits()) {
      return false;
    }
    if (Take('.') && !Digits()) return false;
    if (Take('e') || Take('E')) {
      // The sign of the exponent is optional, so the result of the second Take does not matter.
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    return at_ > start;
  }
  bool Digits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ > start;
  }
  bool Word(std::string_view word) {
    // Near the end substr returns a shorter piece, which compares unequal, so "tru" is refused
    // without reading past the text.
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  bool Take(char c) {
    if (at_ == text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  void Blank() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// The fields of each RFC 4180 row; false when a quoted field never ends or
// a row does not end with CR LF.
bool CsvFieldCounts(std::string_view text, std::vector<std::size_t>& counts) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t fields = 1;
    // One pass per field; the row ends at its CR LF. The row a,"b""c" gives 2, and an empty row
    // still counts as one field.
    for (;;) {
      if (at < text.size() && text[at] == '"') {
        ++at;
        for (;;) {
          const std::size_t quote = text.find('"', at);
          if (quote == std::string_view::npos) return false;
          at = quote + 1;
          // A doubled quote stands for one quote inside the field, so the search goes on; a single
          // one closes the field.
          if (at < text.size() && text[at] == '"') {
            ++at;
            continue;
          }
          break;
        }
      } else {
        while (at < text.size() && text[at] != ',' && text[at] != '\r' && text[at] != '\n' && text[at] != '"') ++at;
      }
      if (at < text.size() && text[at] == ',') {
        ++at;
        ++fields;
        continue;
      }
      // Whatever stopped the field must now be the row's end. This also refuses text after a
      // closing quote, a quote inside an unquoted field, and a bare CR or LF.
      if (text.substr(at, 2) != "\r\n") return false;
      at += 2;
      break;
    }
    counts.push_back(fields);
  }
  return true;
}

// Writing left the file offset at the end, so it goes back to the start before reading.
std::string ReadBack(int fd) {
  std::string text;
  char buffer[65536];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

// Sends every record to each of the four writers.
class ToAll final : public RecordReceiver {
 public:
  // Keeps pointers only: the four receivers must outlive this object. Every record reaches them in
  // the order given here.
  ToAll(RecordReceiver& a, RecordReceiver& b, RecordReceiver& c, RecordReceiver& d) : all_{&a, &b, &c, &d} {}
  void FileBegins(const FileHeading& file) override {
    for (RecordReceiver* each : all_) each->FileBegins(file);
  }
  void RunBegins(const RunHeading& run) override {
    for (RecordReceiver* each : all_) each->RunBegins(run);
  }
  void PointCommitted(const PointRecord& point) override {
    for (RecordReceiver* each : all_) each->PointCommitted(point);
  }
  void RunEnds(const RunSummary& run) override {
    for (RecordReceiver* each : all_) each->RunEnds(run);
  }
  void Warning(const WarningRecord& warning) override {
    for (RecordReceiver* each : all_) each->Warning(warning);
  }
  void FileEnds(const FileSummary& file) override {
    for (RecordReceiver* each : all_) each->FileEnds(file);
  }
  void FileFailed(const std::string& path, const std::string& message) override {
    for (RecordReceiver* each : all_) each->FileFailed(path, message);
  }

 private:
  RecordReceiver* all_[4];
};

// The module is loaded on the first call and shared by all inputs after it.
const LoadedPlugin& Library() {
  static const LoadedPlugin library;
  return library;
}

// What an XML parser would refuse first: bytes that are no UTF-8 or
// characters XML 1.0 does not allow, a '<' or '&' that starts no markup,
// and elements that do not close in order. Attribute values and texts are
// not parsed further; the tests validate the documents against the schema.
void CheckXml(const std::string& xml) {
  // The names of the elements still open, innermost last. They are views into xml, which does not
  // change during the check.
  std::vector<std::string_view> open;
  for (std::size_t at = 0; at < xml.size();) {
    const auto byte = static_cast<unsigned char>(xml[at]);
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') Fail("a control character in LandXML", xml);
    if (byte >= 0x80) {
      // The sequence length follows from the lead byte; a continuation byte in its place gives 0.
      // The size test must come before the loop, which reads the bytes that follow.
      const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
      if (length == 0 || byte > 0xF4 || at + length > xml.size()) Fail("LandXML that is no UTF-8", xml.substr(at));
      for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(xml[at + i]) & 0xC0) != 0x80) Fail("LandXML that is no UTF-8", xml.substr(at));
      }
      at += length;
      continue;
    }
    if (byte == '&') {
      const std::size_t end = xml.find(';', at);
      // A reference needs its ';' close by: for &amp; the distance is 4. Without the limit, a bare
      // & would be matched with a ';' far away in the text.
      if (end == std::string::npos || end - at > 8) Fail("an & that starts no reference in LandXML", xml.substr(at));
      at = end + 1;
      continue;
    }
    if (byte != '<') {
      ++at;
      continue;
    }
    const std::size_t end = xml.find('>', at);
    if (end == std::string::npos) Fail("a tag that does not end in LandXML", xml.substr(at));
    const std::string_view tag(xml.data() + at + 1, end - at - 1);
    if (tag.empty() || tag.find('<') != std::string_view::npos) Fail("a tag of no name or with a '<' in LandXML", tag);
    if (tag.front() == '/') {
      // The name must equal the innermost open one, so <a><b></a> fails at </a>.
      if (open.empty() || open.back() != tag.substr(1)) Fail("an element closed out of order in LandXML", tag);
      open.pop_back();
    } else if (tag.front() != '?' && tag.back() != '/') {
      // Only the name is kept, up to the first blank, for comparison with the closing tag.
      // Declarations starting with '?' and tags ending in '/' open nothing and are not pushed.
      open.push_back(tag.substr(0, tag.find_first_of(" \t\n")));
    }
    at = end + 1;
  }
  if (!open.empty()) Fail("an element of LandXML that never closes", open.back());
}

}  // namespace

// libFuzzer calls this once before the first input, so loading the module is not part of any
// input's run.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  Library();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // These objects are made once and reused, while the level file is written anew for each input.
  static const TempFolder folder;
  static const std::string path = folder.path() + "/level.sdr";
  static const std::u16string widePath = ToUtf16(path);
  static const InterruptWatch interrupt;
  static TextDecoder decoder(kDefaultEncoding);

  folder.Write("level.sdr", std::string_view(reinterpret_cast<const char*>(data), size));
  // The outputs go to files in memory, so they can be read back through the same descriptors after
  // the writers are gone.
  const int jsonFd = memfd_create("json", MFD_CLOEXEC);
  const int csvFd = memfd_create("csv", MFD_CLOEXEC);
  const int tableFd = memfd_create("table", MFD_CLOEXEC);
  const int htmlFd = memfd_create("html", MFD_CLOEXEC);
  // A known height for a name that short inputs can reach, and an
  // imbalance limit, so that every check has its turn.
  static const KnownHeights known = {{"A", {1.5, "--known"}}};
  CheckSettings settings;
  settings.maxImbalance = 5.0;
  std::size_t points = 0;
  // Declared outside the block, like points, because both are checked after the sink and the
  // stages are destroyed.
  std::string landXmlDocument;
  {
    OutputBuffer json(jsonFd);
    OutputBuffer csv(csvFd);
    OutputBuffer table(tableFd);
    OutputBuffer html(htmlFd);
    JsonLinesWriter jsonWriter(json);
    CsvWriter csvWriter(csv);
    TableWriter tableWriter(table);
    HtmlWriter htmlWriter(html);
    ToAll writers(jsonWriter, csvWriter, tableWriter, htmlWriter);
    // The chain is built from its end, since each stage takes the receiver that comes after it: a
    // record passes the heights, the job overview and the LandXML collector before it reaches the
    // writers.
    LandXmlCollector landXml(writers, false);
    JobOverviewStage overview(landXml);
    HeightStage heights(overview, known, settings, nullptr);
    RawLines rawLines(path);
    ErrorStream errors;
    ProgressBar progress(false, path, errors);
    ImportSink sink(path, heights, decoder, rawLines, progress, interrupt, nullptr);
    Plugin::IVelkBasedMIP* plugin = Library().Create();
    plugin->Import(reinterpret_cast<LevelFilePath>(widePath.c_str()), &sink);
    plugin->Release();
    points = sink.Outcome().summary.points;
    // The overview is asked for only after the import, when all records have passed its stage. The
    // page must be finished before the buffers are flushed.
    htmlWriter.Finish(ReportFacts{}, overview.Overview(), {});
    LandXmlJob job;
    job.files = landXml.TakeFiles();
    job.known = known;
    // A fixed date and time keep the clock out of the document.
    landXmlDocument = LandXmlDocument(job, {"0", "2000-01-01", "00:00:00Z"});
    // Flushed here rather than left to the end of the block, so that a failed write is reported
    // and the checks below see the whole output.
    if (!json.Flush() || !csv.Flush() || !table.Flush() || !html.Flush()) Fail("the output could not be written", "");
  }

  const std::string json = ReadBack(jsonFd);
  std::size_t jsonPoints = 0;
  for (std::size_t start = 0; start < json.size();) {
    const std::size_t end = json.find('\n', start);
    if (end == std::string::npos) Fail("a JSON line without its line end", json.substr(start));
    const std::string_view line(json.data() + start, end - start);
    if (!JsonCheck(line).Object()) Fail("not a JSON object", line);
    // rfind with position 0 tests only the start of the line. Both record types count as points,
    // to match the sink's number.
    if (line.rfind("{\"type\":\"point\"", 0) == 0 || line.rfind("{\"type\":\"sight\"", 0) == 0) ++jsonPoints;
    start = end + 1;
  }
  const std::string csv = ReadBack(csvFd);
  std::vector<std::size_t> counts;
  if (!CsvFieldCounts(csv, counts)) Fail("CSV that does not parse", csv);
  for (const std::size_t count : counts) {
    if (count != counts.front()) Fail("a CSV row without the header's number of fields", csv);
  }
  // CSV has one row more than there are points, its header: an import without points must still
  // leave one row.
  if (jsonPoints != points || counts.size() != points + 1) Fail("JSON, CSV and the sink disagree on the points", json);
  const std::string html = ReadBack(htmlFd);
  constexpr std::string_view kPageEnd = "</body>\n</html>\n";
  // The size is tested first, because the subtraction would wrap around on a page shorter than its
  // ending.
  if (html.size() < kPageEnd.size() || html.compare(html.size() - kPageEnd.size(), kPageEnd.size(), kPageEnd) != 0) {
    Fail("an HTML page that does not end", html);
  }
  CheckXml(landXmlDocument);
  // The target runs many times in one process, so descriptors left open would run out.
  close(jsonFd);
  close(csvFd);
  close(tableFd);
  close(htmlFd);
  return 0;
}
