// One file through the plug-in, as a host does it: input that can be read
// only once copied first, the tag check on the first line, then the import
// into levelview's sink, whose records go to a RecordReceiver as they come.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_IMPORT_FILE_H
#define TOLVAREN_TOOLS_LEVELVIEW_IMPORT_FILE_H

#include <string>

#include "plugin/tolvaren.h"
#include "tools/levelview/import/import_sink.h"
#include "tools/levelview/import/record_receiver.h"
#include "tools/levelview/input/text_encoding.h"
#include "tools/levelview/terminal/error_stream.h"
#include "tools/levelview/terminal/interrupt_watch.h"

namespace Levelview {

struct ImportSettings {
  bool force = false;         // import even without the SDR20 tag
  bool showProgress = false;  // draw a progress bar on stderr
  bool printWarnings = true;  // warnings also on stderr
  // Non-empty: the file to open in place of `path`, which still names it
  // (a copy of input that can be read only once, made by the caller).
  std::string openPath;
};

// Whether the first `line` of a file carries the SDR20 tag (or --force
// takes it anyway); false with the reason in `why`.
bool FirstLineTagged(Plugin::IFileImportPlugin& plugin, const ImportSettings& settings, const std::string& line,
                     std::string& why);

// Imports the file at `path` (UTF-8; "-" is standard input), sending its
// records to `receiver`. Returns false, with the reason in `error`, when
// the file is refused or yields nothing: a name the plug-in cannot take, a
// file that cannot be read, a first line without the SDR20 tag (unless
// forced), or an import that failed; `receiver` then got no FileEnds. The
// progress bar goes to `errors`, the warnings to `warnings` unless it is null.
bool ImportFile(Plugin::IFileImportPlugin& plugin, const std::string& path, const ImportSettings& settings,
                TextDecoder& decoder, RecordReceiver& receiver, const InterruptWatch& interrupt, ErrorStream& errors,
                WarningPrinter* warnings, ImportOutcome& outcome, std::string& error);

}  // namespace Levelview

#endif
