#ifndef TOLVAREN_READER_IMPORT_CONTEXT_H
#define TOLVAREN_READER_IMPORT_CONTEXT_H

#include <cstdint>
#include <string>
#include <string_view>

namespace Reader {

// Everything one import knows; it lives for one call of ReadLevelFile.
struct ImportContext {
  std::string_view line;        // the line being handled, without its LF
  std::int32_t lineNumber = 0;  // 1-based number of `line` while it is handled
  std::string jobName;          // "<job> - " once a job record was read
  bool pairedA = false;         // paired procedure; both flags always agree
  bool pairedB = false;
  std::int32_t blockNumber = 0;  // from the last block record
  std::string runName;           // scratch text, reused for every run start
};

}  // namespace Reader

#endif
