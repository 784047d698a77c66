// A small host written as a host developer would write it, against the
// installed headers only: loads the plug-in, imports one level file into a
// sink that counts what arrives, and prints the counts.
//
// Usage: consumer_host LEVEL_FILE
#include <tolvaren/tolvaren_host.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace {

// Only the calls it counts; SinkBase does nothing for the others.
class CountingSink final : public TolvarenHost::SinkBase {
 public:
  void BeginImport(std::int32_t /*totalLength*/) override { ++begins; }
  void EndImport() override { ++ends; }
  void SetRunName(const char* name) override {
    ++runs;
    lastRun = name;
  }
  void CommitPoint() override { ++points; }
  void SetSightKind(std::int32_t /*kind*/) override { ++sights; }

  int begins = 0;
  int ends = 0;
  int runs = 0;
  int points = 0;
  int sights = 0;
  std::string lastRun;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: consumer_host LEVEL_FILE\n");
    return 2;
  }
  TolvarenHost::LoadError error;
  const std::optional<TolvarenHost::PluginLibrary> library = TolvarenHost::PluginLibrary::Load(TOLVAREN_PLUGIN, error);
  if (!library) {
    std::fprintf(stderr, "cannot load %s: %s\n", TOLVAREN_PLUGIN, error.message.c_str());
    return 3;
  }
  const std::optional<TolvarenHost::PluginPath> path = TolvarenHost::PluginPathFromUtf8(argv[1]);
  if (!path) {
    std::fprintf(stderr, "not a UTF-8 path: %s\n", argv[1]);
    return 2;
  }

  const TolvarenHost::PluginPtr plugin = library->Create();
  TolvarenHost::PluginPtr shared = plugin;  // a second reference, dropped first
  CountingSink sink;
  shared->Import(path->c_str(), &sink);
  shared.reset();

  std::printf("package %s, plug-in %s (%s)\n", TOLVAREN_PACKAGE_VERSION,
              library->Take(plugin->GetName()).ToUtf8().c_str(),
              library->Take(plugin->GetFileFilter()).ToUtf8().c_str());
  std::printf("begin %d, end %d, runs %d (last \"%s\"), points %d, sights %d\n", sink.begins, sink.ends, sink.runs,
              sink.lastRun.c_str(), sink.points, sink.sights);
  return 0;
}
