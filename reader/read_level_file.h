#ifndef TOLVAREN_READER_READ_LEVEL_FILE_H
#define TOLVAREN_READER_READ_LEVEL_FILE_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plugin/tolvaren.h"

namespace Reader {

// Imports the level file at `path` into `sink`. A file that cannot be opened
// or read makes no sink call. Exceptions (from the sink or allocation) pass
// through after the file has been closed; EndImport is then not called.
void ReadLevelFile(LevelFilePath path, ILevelDataSink& sink);

// Imports the bytes of a level file: reads them in text mode (see
// platform/text_mode.h), cuts the text at its first NUL, then walks its
// lines and dispatches each record.
void ImportFileBytes(std::string_view bytes, ILevelDataSink& sink);

// A size or count as the sink receives it: the 32-bit value, held at
// INT32_MAX for anything larger.
std::int32_t ClampToInt32(std::size_t value);

}  // namespace Reader

#endif
