/*
 * Takes a path through steps that can each end with false and a reason: UTF-16 conversion,
 * first-line read, tag check, import. The sink works on the caller's result while the plug-in
 * runs, so a failed import may leave part of a file there. The last step looks at whether the
 * import ever began.
 */
#include "tools/levelview/import_file.h"

#include <cstring>
#include <exception>
#include <new>

#include "tools/levelview/collecting_sink.h"
#include "tools/levelview/first_line.h"
#include "tools/levelview/progress_bar.h"
#include "tools/levelview/utf16_text.h"

namespace Levelview {

bool ImportFile(Plugin::IFileImportPlugin& plugin, const std::string& path, const ImportSettings& settings,
                const InterruptWatch& interrupt, FileImport& result, std::string& error) {
  result = FileImport();
  result.path = path;

  const std::optional<std::u16string> widePath = Utf8ToUtf16(path);
  if (!widePath) {
    error = "the file name is not valid UTF-8, so it cannot be handed to the plug-in";
    return false;
  }

  std::string firstLine;
  const int readError = ReadFirstLine(path, firstLine);
  // Under force a read error is only kept: the plug-in still tries the path, and the error becomes
  // the reason if nothing begins.
  if (readError != 0 && !settings.force) {
    error = std::string("cannot read: ") + std::strerror(readError);
    return false;
  }
  if (readError == 0 && !settings.force && !plugin.CanImport(firstLine.c_str(), nullptr)) {
    error = "not an SDR20 level file: its first line has no SDR20 tag in columns 5 to 9 (--force imports it anyway)";
    return false;
  }

  // The bad_alloc handler must stand before the one for std::exception, its base class, or its
  // message would never be used.
  try {
    ProgressBar progress(settings.showProgress, path);
    CollectingSink sink(result, progress, interrupt);
    plugin.Import(widePath->c_str(), &sink);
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
  if (!result.begun) {
    error = std::string("cannot read: ") +
            (readError != 0 ? std::strerror(readError) : "the plug-in could not open or read the file");
    return false;
  }
  return true;
}

}  // namespace Levelview
