/*
 * Takes one level file through the plug-in. ImportFile does its own checks first: whether the path
 * is refused, whether a copy is needed, whether the name converts, and whether the first line is
 * tagged. Only then does the plug-in run, calling an ImportSink that works with the receiver, and
 * the sink's outcome tells whether anything was read. Each false return leaves its reason in
 * error.
 */
#include "tools/levelview/import/import_file.h"

#include <cstring>
#include <exception>
#include <new>
#include <optional>

#include "plugin/tolvaren_host.h"
#include "tools/levelview/input/first_line.h"
#include "tools/levelview/input/input_copy.h"
#include "tools/levelview/input/raw_lines.h"
#include "tools/levelview/terminal/error_stream.h"
#include "tools/levelview/terminal/progress_bar.h"

namespace Levelview {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A line shorter than three bytes, even an empty one, simply compares unequal.
bool StartsWithByteOrderMark(const std::string& line) { return line.compare(0, 3, kByteOrderMark) == 0; }

}  // namespace

bool FirstLineTagged(Plugin::IFileImportPlugin& plugin, const ImportSettings& settings, const std::string& line,
                     std::string& why) {
  // With force the plug-in is not asked at all.
  if (settings.force || plugin.CanImport(line.c_str(), nullptr)) return true;
  // Asking again without the mark only picks the better explanation; the file is refused either
  // way.
  if (StartsWithByteOrderMark(line) && plugin.CanImport(line.c_str() + kByteOrderMark.size(), nullptr)) {
    why =
        "the file starts with a UTF-8 byte-order mark, which moves the SDR20 tag out of columns 5 to 9 "
        "(remove the mark, or --force imports it anyway)";
  } else {
    why = "not an SDR20 level file: its first line has no SDR20 tag in columns 5 to 9 (--force imports it anyway)";
  }
  return false;
}

bool ImportFile(Plugin::IFileImportPlugin& plugin, const std::string& path, const ImportSettings& settings,
                TextDecoder& decoder, RecordReceiver& receiver, const InterruptWatch& interrupt, ErrorStream& errors,
                WarningPrinter* warnings, ImportOutcome& outcome, std::string& error) {
  // Cleared first, so that an early return leaves no result of a previous file.
  outcome = ImportOutcome();

  const auto tagged = [&](const std::string& line, std::string& why) {
    return FirstLineTagged(plugin, settings, line, why);
  };

  error = InputCopy::Refusal(path);
  if (!error.empty()) return false;
  // Declared outside the block below so that it lives until the plug-in has finished with
  // importPath.
  InputCopy copy;
  // A given openPath is opened in place of path and never copied; progress and the sink still use
  // path.
  std::string importPath = settings.openPath.empty() ? path : settings.openPath;
  if (settings.openPath.empty() && InputCopy::Needed(path)) {
    ProgressBar copying(settings.showProgress, path, errors);
    if (!copy.Copy(path, interrupt, tagged, copying, error)) return false;
    importPath = copy.Path();
  }
  const std::optional<TolvarenHost::PluginPath> widePath = TolvarenHost::PluginPathFromUtf8(importPath);
  if (!widePath) {
    error = "the file name is not valid UTF-8, so it cannot be handed to the plug-in";
    return false;
  }

  std::string firstLine;
  const int readError = ReadFirstLine(importPath, firstLine);
  // With force a failed read is not final: the plug-in may still try, and readError is kept for
  // the message at the end.
  if (readError != 0 && !settings.force) {
    error = std::string("cannot read: ") + std::strerror(readError);
    return false;
  }
  const bool byteOrderMark = readError == 0 && StartsWithByteOrderMark(firstLine);
  // On refusal, tagged has already put the reason into error.
  if (readError == 0 && !tagged(firstLine, error)) return false;

  try {
    ProgressBar progress(settings.showProgress, path, errors);
    RawLines rawLines(importPath);
    ImportSink sink(path, receiver, decoder, rawLines, progress, interrupt, warnings);
    if (byteOrderMark) {
      // Sent once the import has begun, so that it follows the file heading.
      sink.WarnAtBegin(1, "a UTF-8 byte-order mark before the tag: the plug-in reads it as part of the first line");
    }
    plugin.Import(widePath->c_str(), &sink);
    // Reached only if Import did not throw; after an exception the outcome stays empty.
    outcome = sink.Outcome();
  } catch (const std::bad_alloc&) {
    error = "out of memory while importing";
    return false;
  } catch (const std::exception& exception) {
    error = std::string("the import failed: ") + exception.what();
    return false;
  } catch (...) {
    error = "the import failed";
    return false;
  }

  // A file the plug-in cannot open or read yields no sink call at all.
  if (!outcome.begun) {
    error = std::string("cannot read: ") +
            (readError != 0 ? std::strerror(readError) : "the plug-in could not open or read the file");
    return false;
  }
  return true;
}

}  // namespace Levelview
