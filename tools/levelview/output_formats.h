// The three output formats. Each writer prints one file's import to `out`,
// converting the file's texts to UTF-8 with `decoder`.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_FORMATS_H
#define TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_FORMATS_H

#include <cstdio>

#include "tools/levelview/level_data.h"
#include "tools/levelview/text_encoding.h"

namespace Levelview {

// Per run a heading and an aligned table of its points, for a terminal.
void WriteTable(const FileImport& import, TextDecoder& decoder, std::FILE* out);

// JSON Lines: one object for the file, then one per run, each followed by
// its points and sights.
void WriteJsonLines(const FileImport& import, TextDecoder& decoder, std::FILE* out);

// RFC 4180 CSV: the header row once, then one row per point.
void WriteCsvHeader(std::FILE* out);
void WriteCsvRows(const FileImport& import, TextDecoder& decoder, std::FILE* out);

}  // namespace Levelview

#endif
