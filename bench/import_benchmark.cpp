// Google Benchmark program: for each level file given on the command line,
// the whole import through the plug-in's table into a sink that does
// nothing, and the floor (read the file into a new buffer, count its line
// feeds) on the same file.
//
//   import_benchmark [--benchmark_...] FILE...
//
// Both measure process CPU time (user and system), so another process on
// the machine disturbs them less than it would wall time.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/plugin_library.h"
#include "bench/read_floor.h"
#include "tests/support/null_sink.h"

namespace {

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::int64_t FileSize(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  return static_cast<std::int64_t>(info.st_size);
}

void Floor(benchmark::State& state, const std::string& path) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadAndCountLines(path.c_str()));
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}

void Import(benchmark::State& state, const PluginLibrary& library, const std::string& path) {
  const std::u16string widePath = AsciiToUtf16(path);
  Plugin::IVelkBasedMIP* plugin = library.Create();
  NullSink sink;
  for (auto _ : state) plugin->Import(widePath.c_str(), &sink);
  plugin->Release();
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}

// The fastest repetition: on a shared machine other work only ever adds
// time, and so does memory the host has to supply afresh.
double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

}  // namespace

int main(int argc, char** argv) {
  // Every large buffer from fresh memory, as in a host's first import: the C
  // library would otherwise keep buffers below 32 MiB for the next iteration
  // and only the larger files would pay for their pages.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  benchmark::Initialize(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s [--benchmark_...] FILE...\n", argv[0]);
    return 2;
  }
  static const PluginLibrary library(TOLVAREN_PLUGIN_PATH);
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    FileSize(path);
    const std::string name = BaseName(path);
    benchmark::RegisterBenchmark(("floor/" + name).c_str(), Floor, path)
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", Fastest);
    benchmark::RegisterBenchmark(("import/" + name).c_str(), Import, std::cref(library), path)
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", Fastest);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
