// On POSIX systems the standard streams carry bytes as they are.
#include "tools/levelview/command_line/standard_streams.h"

namespace Levelview {

StandardStreams::StandardStreams() = default;

StandardStreams::~StandardStreams() = default;

}  // namespace Levelview
