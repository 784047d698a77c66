# find_package(Tolvaren CONFIG) for the Windows zip. Point CMake at the zip's
# folder (-DCMAKE_PREFIX_PATH=C:/tolvaren-1.0.0-windows) or at this file's
# folder (-DTolvaren_DIR=C:/tolvaren-1.0.0-windows/cmake). It gives:
#   Tolvaren::headers  the include folder (#include <tolvaren/tolvaren.h>,
#                      <tolvaren/tolvaren_host.h>) and OleAut32, whose
#                      SysFreeString frees the plug-in's texts;
#   Tolvaren::plugin   the DLL that matches the build, x64\tolvaren.dll for
#                      64-bit and x86\tolvaren.dll for 32-bit programs, an
#                      imported module: $<TARGET_FILE:Tolvaren::plugin> is
#                      the file to copy beside the program or to load.
get_filename_component(_tolvaren_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

if(CMAKE_CXX_COMPILER_ARCHITECTURE_ID MATCHES "ARM" OR CMAKE_SYSTEM_PROCESSOR MATCHES "^(ARM|arm|aarch)")
  set(Tolvaren_FOUND FALSE)
  set(Tolvaren_NOT_FOUND_MESSAGE "the zip holds DLLs for x64 and x86 only")
  return()
elseif(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_tolvaren_architecture x64)
elseif(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(_tolvaren_architecture x86)
else()
  set(Tolvaren_FOUND FALSE)
  set(Tolvaren_NOT_FOUND_MESSAGE "enable a C or C++ compiler before find_package(Tolvaren)")
  return()
endif()

if(NOT TARGET Tolvaren::headers)
  add_library(Tolvaren::headers INTERFACE IMPORTED)
  set_target_properties(Tolvaren::headers PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_tolvaren_root}/include"
    INTERFACE_LINK_LIBRARIES oleaut32)
endif()
if(NOT TARGET Tolvaren::plugin)
  add_library(Tolvaren::plugin MODULE IMPORTED)
  set_target_properties(Tolvaren::plugin PROPERTIES
    IMPORTED_LOCATION "${_tolvaren_root}/${_tolvaren_architecture}/tolvaren.dll")
endif()
unset(_tolvaren_architecture)
unset(_tolvaren_root)
