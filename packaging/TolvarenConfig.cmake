# find_package(Tolvaren CONFIG) gives:
#   Tolvaren::headers  the include folder (#include <tolvaren/tolvaren.h>,
#                      <tolvaren/tolvaren_host.h>) and what the host helper
#                      links (libdl, or OleAut32 on Windows);
#   Tolvaren::plugin   the installed plug-in, an imported module library:
#                      $<TARGET_FILE:Tolvaren::plugin> is the path to load.
include("${CMAKE_CURRENT_LIST_DIR}/TolvarenTargets.cmake")
