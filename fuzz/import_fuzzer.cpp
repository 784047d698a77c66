// Fuzz target for Import: the fuzzer's bytes become a level file, which the
// plug-in loaded from its module imports through the exported factory and
// the object's table into a sink that checks the protocol call by call.
//
// A hash of the bytes also decides how the sink plays the host: whether it
// cancels at some line, throws from some call, or answers QuerySightKind
// with something other than the kind just set. Every input must leave no
// leak (LeakSanitizer), no open descriptor and the object destroyed by its
// last Release.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/protocol_checking_sink.h"
#include "tests/support/loaded_plugin.h"
#include "tests/support/temp_file.h"

namespace {

std::uint64_t HashOf(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211u;
  }
  return hash;
}

SinkBehaviour BehaviourFor(std::string_view bytes) {
  const std::uint64_t hash = HashOf(bytes);
  SinkBehaviour behaviour;
  const auto pick = static_cast<std::int64_t>((hash >> 8) % 64);
  switch (hash & 7) {
    case 0:
      behaviour.cancelAtLine = pick;
      break;
    case 1:
    case 2:
      behaviour.throwAtCall = pick;
      break;
    default:
      break;
  }
  behaviour.echoKind = ((hash >> 16) & 3) != 0;
  behaviour.fixedQueryAnswer = static_cast<std::int32_t>((hash >> 18) & 3);
  return behaviour;
}

// The descriptor the next open would get; it changes when one is left open.
int LowestFreeDescriptor() {
  const int probe = dup(STDERR_FILENO);
  close(probe);
  return probe;
}

// Loaded once and kept for the whole run, as a host keeps a plug-in.
const LoadedPlugin& Library() {
  static const LoadedPlugin library;
  return library;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

// Loads the module before the fuzzer counts the code it watches.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  Library();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TempFolder folder;
  static const std::u16string path = ToUtf16(folder.path() + "/level.sdr");

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  folder.Write("level.sdr", bytes);
  ProtocolCheckingSink sink(bytes, BehaviourFor(bytes));

  const int freeDescriptor = LowestFreeDescriptor();
  Plugin::IVelkBasedMIP* plugin = Library().Create();
  try {
    plugin->Import(path.c_str(), &sink);
    sink.CheckCompleted();
  } catch (const InjectedFault& fault) {
    sink.CheckAbandoned(fault);
  }
  if (!plugin->Release()) Fail("the last Release did not destroy the object");
  if (LowestFreeDescriptor() != freeDescriptor) Fail("the import left a descriptor open");
  return 0;
}
