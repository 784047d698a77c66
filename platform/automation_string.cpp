// Automation strings (BSTR) for platforms that do not provide them.
//
// Layout: a 32-bit byte count, the UTF-16 code units, a 16-bit NUL. The
// pointer handed out points at the first code unit, so a BSTR can be read
// as a plain NUL-terminated UTF-16 string.
#include "platform/automation_string.h"

#include <cstdlib>
#include <cstring>

namespace Platform {
namespace {

constexpr std::size_t kPrefixBytes = sizeof(std::uint32_t);

unsigned char* BlockOf(BSTR text) { return reinterpret_cast<unsigned char*>(text) - kPrefixBytes; }

}  // namespace

BSTR AllocateAutomationString(const OLECHAR* text) {
  if (text == nullptr) return nullptr;
  std::size_t units = 0;
  while (text[units] != 0) ++units;
  const std::size_t bytes = units * sizeof(OLECHAR);
  if (bytes > UINT32_MAX) return nullptr;

  void* block = std::malloc(kPrefixBytes + bytes + sizeof(OLECHAR));
  if (block == nullptr) return nullptr;
  const auto byteCount = static_cast<std::uint32_t>(bytes);
  std::memcpy(block, &byteCount, kPrefixBytes);
  auto* result = reinterpret_cast<BSTR>(static_cast<unsigned char*>(block) + kPrefixBytes);
  std::memcpy(result, text, bytes);
  result[units] = 0;
  return result;
}

void FreeAutomationString(BSTR text) {
  if (text != nullptr) std::free(BlockOf(text));
}

std::uint32_t AutomationStringLength(BSTR text) {
  if (text == nullptr) return 0;
  std::uint32_t byteCount = 0;
  std::memcpy(&byteCount, BlockOf(text), kPrefixBytes);
  return static_cast<std::uint32_t>(byteCount / sizeof(OLECHAR));
}

}  // namespace Platform

// The exported functions a host calls.
BSTR SysAllocString(const OLECHAR* text) { return Platform::AllocateAutomationString(text); }
void SysFreeString(BSTR text) { Platform::FreeAutomationString(text); }
std::uint32_t SysStringLen(BSTR text) { return Platform::AutomationStringLength(text); }
