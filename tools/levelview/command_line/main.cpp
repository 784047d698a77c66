// levelview: a command-line host of the Tolvaren plug-in. It loads the
// plug-in, imports SDR20 level files into a sink of its own and shows what
// the plug-in made of them.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "levelling/double_runs.h"
#include "levelling/network/adjust_network.h"
#include "levelling/network/heights_csv.h"
#include "tools/levelview/adjust/adjusted_height_stage.h"
#include "tools/levelview/adjust/adjustment_output.h"
#include "tools/levelview/adjust/network_adjustment.h"
#include "tools/levelview/adjust/network_collector.h"
#include "tools/levelview/command_line/options.h"
#include "tools/levelview/command_line/plugin_loading.h"
#include "tools/levelview/command_line/program_arguments.h"
#include "tools/levelview/command_line/standard_streams.h"
#include "tools/levelview/import/import_file.h"
#include "tools/levelview/input/file_kind.h"
#include "tools/levelview/input/input_copy.h"
#include "tools/levelview/input/text_encoding.h"
#include "tools/levelview/output/csv_writer.h"
#include "tools/levelview/output/gama_local_document.h"
#include "tools/levelview/output/html_writer.h"
#include "tools/levelview/output/json_writer.h"
#include "tools/levelview/output/landxml_document.h"
#include "tools/levelview/output/measure_text.h"
#include "tools/levelview/output/output_buffer.h"
#include "tools/levelview/output/overview_table.h"
#include "tools/levelview/output/report_facts.h"
#include "tools/levelview/output/table_writer.h"
#include "tools/levelview/stages/heights_stage.h"
#include "tools/levelview/stages/job_overview_stage.h"
#include "tools/levelview/stages/landxml_collector.h"
#include "tools/levelview/stages/record_queue.h"
#include "tools/levelview/terminal/error_stream.h"
#include "tools/levelview/terminal/interrupt_watch.h"
#include "tools/levelview/terminal/progress_bar.h"

namespace {

using namespace Levelview;

enum ExitStatus {
  kSuccess = 0,
  kFileFailed = 1,
  kUsage = 2,
  kPluginFailed = 3,
  kWarnings = 4,
  kInterrupted = 130,
};

void Complain(const std::string& message) { std::fprintf(stderr, "levelview: %s\n", message.c_str()); }

// Adds the known heights of a --control file; an error message, or empty.
std::string ReadControlFile(const std::string& path, KnownHeights& known) {
  // A folder gives nothing and a device may never end.
  const FileKind kind = KindOf(path);
  if (kind != FileKind::kUnknown && kind != FileKind::kRegular) {
    return "--control " + path + ": not a regular file but " +
           (kind == FileKind::kFolder || kind == FileKind::kCharacterDevice ? KindName(kind) : "no file") +
           ": a control file is a CSV file of name,height rows";
  }
  // By the UTF-8 path, which on Windows opens by its UTF-16 form.
  std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
  std::stringstream text;
  if (file) text << file.rdbuf();
  if (!file) return "--control " + path + ": cannot read: " + std::strerror(errno);
  return AddControlFile(path, text.str(), known);
}

// Writes `text` to the file at `path`; an error message, or empty.
std::string WriteWholeFile(const std::string& option, const std::string& path, const std::string& text) {
  std::ofstream file(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
  if (file) file << text;
  if (file) file.close();
  if (!file) return option + " " + path + ": cannot write: " + std::strerror(errno);
  return {};
}

// The first pass of an adjustment: every file through the plug-in and the
// reduction, the runs kept for the network, nothing written. Input that can
// be read only once is copied first, into `copies`, for both passes; a copy
// that fails is complained about and its file left out (`openPaths` empty).
NetworkAdjustment AdjustFiles(Plugin::IFileImportPlugin& plugin, const Options& options, const ImportSettings& settings,
                              const CheckSettings& checkSettings, TextDecoder& decoder, const InterruptWatch& interrupt,
                              ErrorStream& errors, std::vector<std::unique_ptr<InputCopy>>& copies,
                              std::vector<std::string>& openPaths, std::vector<bool>& leftOut) {
  Levelling::AdjustmentOptions adjustOptions;
  adjustOptions.sigmaMm = options.sigmaMm.value_or(options.toleranceMm / 3);
  adjustOptions.weighting = options.weighting;
  adjustOptions.free = options.free;
  adjustOptions.confidence = options.confidence;
  adjustOptions.critical = options.critical;
  NetworkCollector collector(options.weighting);
  HeightStage heights(collector, options.known, checkSettings, nullptr);
  ImportSettings quiet = settings;
  quiet.printWarnings = false;  // the second pass prints them
  openPaths.assign(options.files.size(), std::string());
  leftOut.assign(options.files.size(), false);
  for (std::size_t i = 0; i < options.files.size() && !interrupt.Requested(); ++i) {
    const std::string& path = options.files[i];
    std::string error;
    if (InputCopy::Needed(path)) {
      auto& copy = copies.emplace_back(std::make_unique<InputCopy>());
      ProgressBar copying(settings.showProgress, path, errors);
      const auto tagged = [&](const std::string& line, std::string& why) {
        return FirstLineTagged(plugin, settings, line, why);
      };
      if (!copy->Copy(path, interrupt, tagged, copying, error)) {
        Complain(path + ": " + error);  // NOLINT(performance-inefficient-string-concatenation): once per file
        leftOut[i] = true;
        continue;
      }
      openPaths[i] = copy->Path();
    }
    quiet.openPath = openPaths[i];
    ImportOutcome outcome;
    // A file that fails is reported by the second pass.
    ImportFile(plugin, path, quiet, decoder, heights, interrupt, errors, nullptr, outcome, error);
  }
  return AdjustCollected(collector, options.known, adjustOptions);
}

// The LandXML document's heading: levelview's version and the time it is
// written, as the report's date (ReportTimeOf).
LandXmlHeading LandXmlHeadingNow() {
  const ReportTime time = ReportTimeOf(std::getenv("SOURCE_DATE_EPOCH"),
                                       std::time(nullptr));  // NOLINT(concurrency-mt-unsafe): nothing sets it
  char date[32];
  char clock[16];
  std::snprintf(date, sizeof date, "%04lld-%02d-%02d", time.year, time.month, time.day);
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02dZ", time.hour, time.minute, time.second);
  return {TOLVAREN_VERSION, date, clock};
}

// What the LandXML document is made of: the collected runs (taken from the
// collector), the known heights and, with an adjustment, the network's
// adjusted points.
LandXmlJob LandXmlJobOf(LandXmlCollector& collected, const KnownHeights& known,
                        const std::optional<NetworkAdjustment>& adjusted) {
  LandXmlJob job;
  job.files = collected.TakeFiles();
  job.known = known;
  if (adjusted) {
    job.adjusted = true;
    const Levelling::Network& network = adjusted->network;
    for (std::size_t i = 0; i < network.points.size() && i < adjusted->adjustment.points.size(); ++i) {
      const Levelling::AdjustedPoint& point = adjusted->adjustment.points[i];
      if (point.status == Levelling::PointStatus::kNotAdjusted) continue;
      job.adjustedPoints[network.points[i]] = {point.height, point.sdMm,
                                               point.status == Levelling::PointStatus::kKnown};
    }
  }
  return job;
}

std::string GuidText(const GUID& id) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3],
                id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  return text;
}

void PrintVersion(const TolvarenHost::PluginLibrary& library, Plugin::IVelkBasedMIP& plugin,
                  const std::string& pluginPath) {
  std::printf("levelview %s, a command-line host of the Tolvaren plug-in\n", TOLVAREN_VERSION);
  std::printf("plug-in: %s %s\n", library.Take(plugin.GetName()).ToUtf8().c_str(), GuidText(PluginId(plugin)).c_str());
  std::printf("format: %s (%s)\n", library.Take(plugin.GetFormatName()).ToUtf8().c_str(),
              library.Take(plugin.GetFileFilter()).ToUtf8().c_str());
  std::printf("library: %s\n", pluginPath.c_str());
}

// What the report says of itself: its date, levelview's version, the
// settings of the checks and the adjustment's verdict.
ReportFacts MakeReportFacts(const Options& options, const NetworkAdjustment* adjusted) {
  ReportFacts facts;
  facts.date = ReportDate(std::getenv("SOURCE_DATE_EPOCH"), std::time(nullptr));
  facts.version = TOLVAREN_VERSION;
  auto& settings = facts.settings;
  settings.emplace_back("Tolerance", DecimalText(options.toleranceMm, 1) + " mm × √km");
  if (options.maxImbalance) {
    settings.emplace_back("Imbalance per set-up, at most", DecimalText(*options.maxImbalance, 2) + " m");
  }
  if (options.maxAccumulatedImbalance) {
    settings.emplace_back("Imbalance accumulated, at most", DecimalText(*options.maxAccumulatedImbalance, 2) + " m");
  }
  if (options.maxSpreadMm) settings.emplace_back("Pair spread, at most", DecimalText(*options.maxSpreadMm, 1) + " mm");
  std::string known;
  for (const std::string& path : options.controlFiles) known += (known.empty() ? "" : ", ") + path;
  std::size_t byOption = 0;
  for (const auto& entry : options.known) {
    if (entry.second.source == "--known") ++byOption;
  }
  if (byOption > 0) known += (known.empty() ? "" : ", ") + std::to_string(byOption) + " by --known";
  settings.emplace_back("Known heights", known.empty() ? std::string("none given") : known);
  if (adjusted != nullptr) {
    const double sigma = options.sigmaMm.value_or(options.toleranceMm / 3);
    settings.emplace_back("Adjustment", "sigma " + DecimalText(sigma, 2) + " mm × √" +
                                            (options.weighting == Levelling::Weighting::kSetups ? "set-ups" : "km") +
                                            (options.free ? ", free" : ""));
    AdjustmentOverview& adjustment = facts.adjustment.emplace();
    adjustment.tested = adjusted->adjustment.globalTest.has_value();
    adjustment.passed = adjustment.tested && adjusted->adjustment.globalTest->passed;
    adjustment.verdict = AdjustmentVerdictText(*adjusted);
    adjustment.suspect = AdjustmentSuspectText(*adjusted);
  }
  return facts;
}

int RunLevelview(const std::vector<std::string>& arguments, const InterruptWatch& interrupt) {
  Options options;
  std::string error;
  if (!ParseOptions(arguments, options, error)) {
    Complain(error + "\nTry 'levelview --help' for more information.");
    return kUsage;
  }
  if (options.help) {
    std::fputs(HelpText(), stdout);
    return std::fflush(stdout) == 0 ? kSuccess : kFileFailed;
  }
  if (options.adjust && !Levelling::NetworkAdjustmentBuilt()) {
    Complain("this build of levelview has no network adjustment");
    return kUsage;
  }
  if (options.files.empty() && !options.version) {
    Complain("no level file given\nUsage: levelview [OPTIONS] FILE...   (levelview --help tells more)");
    return kUsage;
  }

  for (const std::string& path : options.controlFiles) {
    error = ReadControlFile(path, options.known);
    if (!error.empty()) {
      Complain(error);
      return kUsage;
    }
  }

  const std::string encoding = options.encoding.empty() ? kDefaultEncoding : options.encoding;
  TextDecoder decoder(encoding);
  if (!decoder.IsOpen()) {
    Complain("unknown encoding '" + encoding + "' (" + EncodingNamesHint() + ")");
    return kUsage;
  }

  const std::string pluginPath = options.pluginPath.empty() ? DefaultPluginPath() : options.pluginPath;
  const std::optional<TolvarenHost::PluginLibrary> library = LoadPluginLibrary(pluginPath, error);
  if (!library) {
    Complain(error);
    return kPluginFailed;
  }
  Plugin::IVelkBasedMIP* created = nullptr;
  try {
    created = library->factory()();
  } catch (const std::exception& exception) {
    Complain(std::string("the plug-in could not create its object: ") + exception.what());
    return kPluginFailed;
  }
  const TolvarenHost::PluginPtr plugin = TolvarenHost::PluginPtr::Adopt(created);
  if (!plugin) {
    Complain("the plug-in's factory returned no object");
    return kPluginFailed;
  }

  if (options.version) {
    PrintVersion(*library, *plugin, pluginPath);
    return std::fflush(stdout) == 0 ? kSuccess : kFileFailed;
  }

  ImportSettings settings;
  settings.force = options.force;
  settings.showProgress = ProgressBar::StderrIsTerminal();

  // Records go from the sink to the format's writer, which writes them into
  // one buffered output as they come. Three threads share the work: the
  // importing one, the stages that work on whole runs (the levelling
  // reduction first), and the writer, with a record queue between each two.
  OutputBuffer out(STDOUT_FILENO);
  std::optional<TableWriter> table;
  std::optional<JsonLinesWriter> json;
  std::optional<CsvWriter> csv;
  std::optional<HtmlWriter> html;
  RecordReceiver* writer = nullptr;
  switch (options.format) {
    case OutputFormat::kTable:
      writer = &table.emplace(out);
      break;
    case OutputFormat::kJsonLines:
      writer = &json.emplace(out);
      break;
    case OutputFormat::kCsv:
      writer = &csv.emplace(out);
      break;
    case OutputFormat::kHtml:
      // Its run sections, the most work of any format, on two threads more.
      writer = &html.emplace(out, 2);
      break;
  }

  RecordQueue toWriter(*writer);
  writer = &toWriter;

  CheckSettings checkSettings;
  checkSettings.toleranceMm = options.toleranceMm;
  checkSettings.maxImbalance = options.maxImbalance;
  checkSettings.maxAccumulatedImbalance = options.maxAccumulatedImbalance;
  checkSettings.maxSpreadMm = options.maxSpreadMm;
  // Standard error, shared by the progress bar and the warnings of both
  // threads.
  ErrorStream errors;
  bool anyFailed = false;
  bool anyWarnings = false;

  // With --adjust, a first pass adjusts the network, and the second shows
  // the runs with their adjusted heights, then the adjustment.
  std::optional<NetworkAdjustment> adjusted;
  std::optional<AdjustedHeightStage> adjustedHeights;
  std::vector<std::unique_ptr<InputCopy>> copies;
  std::vector<std::string> openPaths(options.files.size());
  std::vector<bool> leftOut(options.files.size(), false);
  // --landxml: the runs are kept for the document, after their adjusted
  // heights are known.
  std::optional<LandXmlCollector> landXml;
  if (!options.landXml.empty()) writer = &landXml.emplace(*writer, options.adjust);
  if (options.adjust) {
    adjusted =
        AdjustFiles(*plugin, options, settings, checkSettings, decoder, interrupt, errors, copies, openPaths, leftOut);
    for (const bool failed : leftOut) anyFailed = anyFailed || failed;
    if (interrupt.Requested()) {
      Complain("interrupted before the network was adjusted");
      return kInterrupted;
    }
    for (const std::string& warning : AdjustmentWarnings(*adjusted)) {
      errors.WriteLine(warning);
      anyWarnings = true;
    }
    writer = &adjustedHeights.emplace(*writer, adjusted->heights);
    if (json) json->ShowAdjustedHeights();
  }

  // The overview of all runs, for the report's first page and the table's end.
  JobOverviewStage overview(*writer);
  writer = &overview;

  // The warnings of both threads, counted together per file.
  WarningPrinter warnings(errors);
  WarningPrinter* const printer = settings.printWarnings ? &warnings : nullptr;
  HeightStage heights(*writer, options.known, checkSettings, printer);
  RecordQueue queue(heights);
  // Once the first queue has passed everything on, its thread is idle, and
  // the second can be drained from here.
  const auto drain = [&queue, &toWriter] {
    queue.Drain();
    toWriter.Drain();
  };

  std::size_t skipped = 0;
  for (std::size_t fileIndex = 0; fileIndex < options.files.size(); ++fileIndex) {
    const std::string& path = options.files[fileIndex];
    if (interrupt.Requested()) {
      ++skipped;
      continue;
    }
    if (leftOut[fileIndex]) continue;
    settings.openPath = openPaths[fileIndex];
    ImportOutcome outcome;
    const std::size_t reductionWarnings = heights.WarningsSent();
    warnings.BeginFile(path);
    const bool imported =
        ImportFile(*plugin, path, settings, decoder, queue, interrupt, errors, printer, outcome, error);
    if (!imported) queue.FileFailed(path, error);
    drain();
    warnings.EndFile();
    out.Flush();
    if (!imported) {
      Complain(path + ": " + error);  // NOLINT(performance-inefficient-string-concatenation): once per failed file
      anyFailed = true;
      continue;
    }
    for (const int slot : outcome.reservedSlotsCalled) {
      Complain(path + ": the plug-in called sink operation " + std::to_string(slot) + ", which it never should");
    }
    anyWarnings = anyWarnings || outcome.summary.warnings > 0 || heights.WarningsSent() > reductionWarnings;
    if (outcome.summary.cancelled) {
      Complain(path + ": import cancelled (Ctrl-C) after line " + std::to_string(outcome.summary.lines) +
               "; shown is what was imported until then");
    }
  }

  if (adjusted && !interrupt.Requested()) {
    if (table) WriteAdjustmentTable(out, *adjusted);
    if (json) WriteAdjustmentJson(out, *adjusted);
    if (html) WriteAdjustmentHtml(html->Body(), *adjusted);
    const std::string heightsError =
        options.heightsOut.empty() ? std::string()
                                   : WriteWholeFile("--heights-out", options.heightsOut,
                                                    Levelling::HeightsCsv(adjusted->network, adjusted->adjustment));
    const std::string gamaError =
        options.gamaXml.empty()
            ? std::string()
            : WriteWholeFile("--gama-xml", options.gamaXml, GamaLocalDocument(adjusted->network, adjusted->adjustment));
    for (const std::string& message : {heightsError, gamaError}) {
      if (message.empty()) continue;
      Complain(message);
      anyFailed = true;
    }
  }
  if (landXml && !interrupt.Requested()) {
    const std::string document = LandXmlDocument(LandXmlJobOf(*landXml, options.known, adjusted), LandXmlHeadingNow());
    const std::string message = WriteWholeFile("--landxml", options.landXml, document);
    if (!message.empty()) {
      Complain(message);
      anyFailed = true;
    }
  }
  std::vector<RunEnds> runEnds;
  runEnds.reserve(overview.Overview().runs.size());
  for (const RunOverview& run : overview.Overview().runs) runEnds.push_back(run.ends);
  const std::vector<DoubleRun> doubleRuns = CompareDoubleRuns(runEnds, options.toleranceMm);
  const ReportFacts facts = MakeReportFacts(options, adjusted && !interrupt.Requested() ? &*adjusted : nullptr);
  // After Ctrl-C the output ends with what was imported, and a job of which
  // no file was imported has no overview.
  const bool anyImported = std::any_of(overview.Overview().files.begin(), overview.Overview().files.end(),
                                       [](const FileOverview& file) { return file.failure.empty(); });
  if (table && anyImported && !interrupt.Requested()) WriteOverviewTable(out, facts, overview.Overview(), doubleRuns);
  if (json && !interrupt.Requested()) json->WriteDoubleRuns(overview.Overview(), doubleRuns);
  if (html) html->Finish(facts, overview.Overview(), doubleRuns);
  if (!out.Flush()) {
    Complain(std::string("cannot write the output: ") + std::strerror(out.Error()));
    anyFailed = true;
  }
  if (interrupt.Requested()) {
    if (skipped > 0) Complain("interrupted: " + std::to_string(skipped) + " more file(s) not imported");
    return kInterrupted;
  }
  if (anyFailed) return kFileFailed;
  return options.strict && anyWarnings ? kWarnings : kSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  // First of all, so that Ctrl-C during loading already counts as a cancel.
  const InterruptWatch interrupt;
  const StandardStreams streams;
  const std::vector<std::string> arguments = ProgramArguments(argc, argv);
  try {
    return RunLevelview(arguments, interrupt);
  } catch (const std::exception& exception) {
    Complain(std::string("unexpected failure: ") + exception.what());
    return kFileFailed;
  }
}
