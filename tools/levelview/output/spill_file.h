// A private temporary file that output is written to when it has to go out
// after what comes later: the HTML report's run sections, written as the
// runs end, follow the first page, which needs all runs. The file is
// unlinked as soon as it is made (no folder lists it, and it disappears
// with levelview however it ends) in $TMPDIR, else /tmp; it keeps memory
// bounded whatever the report's size.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_SPILL_FILE_H
#define TOLVAREN_TOOLS_LEVELVIEW_OUTPUT_SPILL_FILE_H

#include <string>

#include "tools/levelview/output/output_buffer.h"

namespace Levelview {

class SpillFile {
 public:
  SpillFile() = default;
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  // Makes the file; false with `error` set when it cannot be made.
  bool Open(std::string& error);
  // The descriptor to write to; -1 before Open.
  int Descriptor() const { return fd_; }
  // Appends everything written to the file so far to `out`, in pieces,
  // each ended as a record; false when the file cannot be read back.
  bool CopyTo(OutputBuffer& out) const;

 private:
  int fd_ = -1;
};

}  // namespace Levelview

#endif
