// Writes the HTML report of level files, for the browser test and for a look
// by eye, until levelview itself offers the format:
//   html_report_demo [--control CSV] [--max-imbalance M] OUTPUT.html FILE...
// Texts of the files are read as Windows-1252 in its Latin-1 range.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/levelview/example_runs.h"
#include "tools/levelview/html_report.h"
#include "tools/levelview/known_heights.h"

namespace {

// Each byte from 0x80 up becomes two: 0xD6 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x16 = 0x96.
std::string Utf8FromLatin1(const std::string& bytes) {
  std::string out;
  for (char c : bytes) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the ASCII test below.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

// Returns the exit status, so that main can report and leave in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "html_report_demo: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace Levelview;
  // Filled completely before the first level file is read, so the options apply to all runs
  // wherever they stand among the arguments.
  KnownHeights known;
  CheckSettings settings;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--control" || arg == "--max-imbalance") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--max-imbalance") {
        settings.maxImbalance = ParseDecimal(value);
        if (!settings.maxImbalance) return Fail("bad --max-imbalance " + value);
        continue;
      }
      std::ifstream file(value, std::ios::binary);
      std::stringstream text;
      text << file.rdbuf();
      // Tested after the read, which also catches a file that did not open; an empty file passes.
      if (!file) return Fail("cannot read " + value);
      const std::string error = AddControlFile(value, text.str(), known);
      if (!error.empty()) return Fail(error);
    } else {
      paths.push_back(arg);
    }
  }
  // The first path is the output, so at least one more is needed as input.
  if (paths.size() < 2) return Fail("usage: html_report_demo [--control CSV] [--max-imbalance M] OUTPUT FILE...");

  std::vector<ReportRun> runs;
  for (std::size_t p = 1; p < paths.size(); ++p) {
    try {
      for (ExampleRun& example : ReadExampleRuns(paths[p])) {
        ReportRun run;
        run.file = paths[p];
        run.name = Utf8FromLatin1(example.name);
        run.input = example.input;
        // Names are converted before the reduction, so that its results carry UTF-8 too and a
        // closing point is looked up among the known heights in that form.
        run.input.startName = Utf8FromLatin1(run.input.startName);
        for (SightInput& sight : run.input.sights) {
          sight.name = Utf8FromLatin1(sight.name);
          sight.label = Utf8FromLatin1(sight.label);
        }
        run.reduction = ReduceRun(run.input);
        run.checks = CheckRun(run.input, run.reduction, known, settings);
        run.settings = settings;
        runs.push_back(std::move(run));
      }
    } catch (const std::exception& error) {
      return Fail(error.what());
    }
  }
  // The page is complete before the output is opened, so an input that fails leaves an existing
  // report as it was.
  const std::string page = HtmlReport("Levelling report", runs);
  std::FILE* out = std::fopen(paths[0].c_str(), "wb");
  if (!out) return Fail("cannot write " + paths[0]);
  const bool written = std::fwrite(page.data(), 1, page.size(), out) == page.size();
  // fclose comes first in the condition so that the file is closed even after a short write; it
  // can also fail itself, when the last buffered bytes do not reach the disk.
  return std::fclose(out) == 0 && written ? 0 : Fail("cannot write " + paths[0]);
}
