// The copy on Windows: a temporary file in the user's temporary folder
// (GetTempPathW: TMP, TEMP, else the Windows folder), which the plug-in
// opens by its name and levelview deletes when it is done with it. It
// cannot be deleted on close while the plug-in still has to open it, so a
// second Ctrl-C, which ends levelview at once, leaves it behind.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "plugin/tolvaren_host.h"
#include "tools/levelview/input/input_copy.h"

namespace Levelview {
namespace {

// The system's text for `code`, in UTF-8.
std::string Reason(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text != nullptr ? text : L"", length);
  ::LocalFree(text);
  while (!message.empty() &&
         (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  if (message.empty()) return "error " + std::to_string(code);
  return TolvarenHost::WideToUtf8(message);
}

bool WriteAll(HANDLE file, const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD most = size < (DWORD{1} << 30) ? static_cast<DWORD>(size) : (DWORD{1} << 30);
    DWORD written = 0;
    if (!::WriteFile(file, data, most, &written, nullptr)) return false;
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace

InputCopy::~InputCopy() {
  if (handle_ == nullptr) return;
  ::CloseHandle(handle_);
  ::DeleteFileW(widePath_.c_str());
}

bool InputCopy::Copy(const std::string& path, const InterruptWatch& interrupt, const FirstLineCheck& check,
                     ProgressBar& progress, std::string& error) {
  constexpr std::size_t kFirstLineMost = std::size_t{64} * 1024;
  const bool standardInput = path == "-";
  HANDLE in = INVALID_HANDLE_VALUE;
  if (standardInput) {
    in = ::GetStdHandle(STD_INPUT_HANDLE);
  } else if (const std::optional<std::wstring> wide = TolvarenHost::PluginPathFromUtf8(path)) {
    in = ::CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (in == INVALID_HANDLE_VALUE || in == nullptr) {
    error = "cannot read: " + Reason(::GetLastError());
    return false;
  }

  wchar_t folder[MAX_PATH + 1];
  const DWORD folderLength = ::GetTempPathW(MAX_PATH + 1, folder);
  wchar_t name[MAX_PATH];
  bool copied = folderLength > 0 && folderLength <= MAX_PATH && ::GetTempFileNameW(folder, L"lvw", 0, name) != 0;
  DWORD failure = copied ? 0 : ::GetLastError();
  if (copied) {
    widePath_ = name;
    // Only this process writes it; the plug-in and levelview's own reading
    // open it again by its name.
    const HANDLE out = ::CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (out != INVALID_HANDLE_VALUE) {
      handle_ = out;
    } else {
      failure = ::GetLastError();
      ::DeleteFileW(name);
      copied = false;
    }
  }
  if (!copied) {
    error = "cannot make a temporary copy in " +
            (folderLength > 0 && folderLength <= MAX_PATH ? TolvarenHost::WideToUtf8(folder) : "the temporary folder") +
            ": " + Reason(failure);
  }

  std::vector<char> buffer(std::size_t{1} << 20);
  // The first line as it comes, until it is checked.
  std::string firstLine;
  bool checked = false;
  std::uint64_t total = 0;
  while (copied) {
    if (interrupt.Requested()) {
      error = "reading cancelled (Ctrl-C)";
      copied = false;
      break;
    }
    // Until the first line is checked, no more than it is read.
    const std::size_t want = checked ? buffer.size() : kFirstLineMost - firstLine.size();
    DWORD count = 0;
    if (!::ReadFile(in, buffer.data(), static_cast<DWORD>(want), &count, nullptr)) {
      const DWORD code = ::GetLastError();
      // The writing end of a pipe was closed: the end of the input.
      if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) break;
      error = "cannot read: " + Reason(code);
      copied = false;
      break;
    }
    if (count == 0) break;
    if (!WriteAll(handle_, buffer.data(), count)) {
      error = "cannot write the temporary copy: " + Reason(::GetLastError());
      copied = false;
      break;
    }
    total += count;
    progress.ShowCopied(total);
    if (!checked) {
      const auto* lf = static_cast<const char*>(std::memchr(buffer.data(), '\n', count));
      firstLine.append(buffer.data(), lf != nullptr ? static_cast<std::size_t>(lf - buffer.data()) : count);
      if (lf != nullptr || firstLine.size() >= kFirstLineMost) {
        checked = true;
        copied = CheckFirstLine(firstLine, check, error);
      }
    }
  }
  // A Ctrl-C that came during the last read, which may then have ended
  // early (Wine ends it as if the input had ended).
  if (copied && interrupt.Requested()) {
    error = "reading cancelled (Ctrl-C)";
    copied = false;
  }
  // A first line that is the whole input.
  if (copied && !checked) copied = CheckFirstLine(firstLine, check, error);
  if (!standardInput) ::CloseHandle(in);
  if (copied) path_ = TolvarenHost::WideToUtf8(widePath_);
  return copied;
}

}  // namespace Levelview
