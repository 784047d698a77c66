# Writes the zip's TolvarenConfigVersion.cmake: the same major version is
# compatible, on both architectures, since the zip holds both DLLs.
#   cmake -DVERSION=1.0.0 -DOUTPUT=.../TolvarenConfigVersion.cmake -P write_version_file.cmake
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${OUTPUT} VERSION ${VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
