/*
 * Gives a test its own folder for the length of a scope, writes files into it byte for byte, and
 * converts path text to UTF-16.
 */
#include "tests/support/temp_file.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <utility>

#if defined(_WIN32)
#include <windows.h>

#include <atomic>
#endif

#include "plugin/tolvaren_host.h"

// Paths are kept as UTF-8 and turned into the platform's own form (UTF-16 on
// Windows) with u8path, so non-ASCII names reach the file system intact.
TempFolder::TempFolder() {
#if defined(_WIN32)
  static std::atomic<unsigned> counter{0};
  const std::string prefix = "tolvaren-test-" + std::to_string(::GetCurrentProcessId()) + "-";
  for (;;) {
    const std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / (prefix + std::to_string(counter++));
    // False means the name already exists, so the loop tries the next number; other failures
    // throw.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate.u8string();
      break;
    }
  }
#else
  std::string pattern = (std::filesystem::temp_directory_path() / "tolvaren-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
#endif
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal, such as a file still open on Windows, from
  // throwing out of the destructor.
  std::filesystem::remove_all(std::filesystem::u8path(path_), ignored);
}

std::string TempFolder::Write(std::string_view name, std::string_view bytes) const {
  const std::string file = path_ + "/" + std::string(name);
  std::ofstream out(std::filesystem::u8path(file), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Catches a failed open too, since that already leaves the stream in a failed state.
  if (!out) throw std::runtime_error("cannot write " + file);
  return file;
}

std::u16string ToUtf16(std::string_view utf8) {
  std::optional<std::u16string> result = TolvarenHost::Utf8ToUtf16(utf8);
  if (!result) throw std::invalid_argument("not UTF-8: " + std::string(utf8));
  return std::move(*result);
}
