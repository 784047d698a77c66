// One file through the plug-in, as a host does it: the tag check on the
// first line, then the import into a collecting sink.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_IMPORT_FILE_H
#define TOLVAREN_TOOLS_LEVELVIEW_IMPORT_FILE_H

#include <string>

#include "plugin/tolvaren.h"
#include "tools/levelview/interrupt_watch.h"
#include "tools/levelview/level_data.h"

namespace Levelview {

struct ImportSettings {
  bool force = false;         // import even without the SDR20 tag
  bool showProgress = false;  // draw a progress bar on stderr
};

// Imports the file at `path` (UTF-8) into `result`. Returns false, with the
// reason in `error`, when the file is refused or yields nothing: a name the
// plug-in cannot take, a file that cannot be read, a first line without the
// SDR20 tag (unless forced), or an import that failed.
bool ImportFile(Plugin::IFileImportPlugin& plugin, const std::string& path, const ImportSettings& settings,
                const InterruptWatch& interrupt, FileImport& result, std::string& error);

}  // namespace Levelview

#endif
