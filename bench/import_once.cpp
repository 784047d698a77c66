// One import (or one floor) in a process of its own, and the comparison of
// fresh processes:
//
//   import_once import FILE          imports FILE once into a sink that does nothing
//   import_once import-4k FILE       the same with transparent huge pages switched
//                                    off for the process, so that the import's
//                                    buffer gets the floor's 4 KiB pages
//   import_once floor FILE           reads FILE into a new buffer and counts its LFs
//   import_once peak FILE            runs "import FILE" in a child; prints its peak RSS
//   import_once compare FILE PAIRS [MODE]
//                                    runs PAIRS pairs of fresh MODE ("import" by
//                                    default) and "floor" processes, alternating
//                                    which goes first, and prints each pair and the
//                                    median ratio of wall times
//
// Callgrind counts the instructions of one whole import by collecting only
// inside TolvarenBenchImport:
//   valgrind --tool=callgrind --collect-atstart=no
//       --toggle-collect=TolvarenBenchImport import_once import FILE
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/plugin_library.h"
#include "bench/read_floor.h"
#include "tests/support/null_sink.h"

// The whole import through the table; its own symbol so that callgrind can
// count exactly what happens inside it.
extern "C" __attribute__((noinline, visibility("default"))) void TolvarenBenchImport(Plugin::IVelkBasedMIP* plugin,
                                                                                     const char16_t* path,
                                                                                     ILevelDataSink* sink) {
  plugin->Import(path, sink);
}

namespace {

struct ChildRun {
  double seconds;      // wall time from fork to exit
  long peakKibibytes;  // the child's peak resident set
};

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs this program again with `mode` and `file`, as a fresh process.
ChildRun RunChild(const char* mode, const char* file) {
  const double start = Now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    std::exit(1);
  }
  if (child == 0) {
    execl("/proc/self/exe", "import_once", mode, file, static_cast<char*>(nullptr));
    std::perror("exec");
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "child \"%s %s\" failed\n", mode, file);
    std::exit(1);
  }
  return {Now() - start, usage.ru_maxrss};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Compare(const char* file, int pairs, const char* mode) {
  std::vector<double> ratios, imports, floors;
  for (int i = 0; i < pairs; ++i) {
    ChildRun import{}, floor{};
    if (i % 2 == 0) {
      import = RunChild(mode, file);
      floor = RunChild("floor", file);
    } else {
      floor = RunChild("floor", file);
      import = RunChild(mode, file);
    }
    imports.push_back(import.seconds);
    floors.push_back(floor.seconds);
    ratios.push_back(import.seconds / floor.seconds);
    std::printf("pair %2d: import %8.2f ms  floor %8.2f ms  ratio %.3f\n", i + 1, import.seconds * 1e3,
                floor.seconds * 1e3, import.seconds / floor.seconds);
  }
  std::printf("median: import %.2f ms  floor %.2f ms  ratio %.3f\n", Median(imports) * 1e3, Median(floors) * 1e3,
              Median(ratios));
  return 0;
}

int ImportOnce(const char* file) {
  const PluginLibrary library(TOLVAREN_PLUGIN_PATH);
  const std::u16string path = AsciiToUtf16(file);
  Plugin::IVelkBasedMIP* plugin = library.Create();
  NullSink sink;
  TolvarenBenchImport(plugin, path.c_str(), &sink);
  plugin->Release();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "import") == 0) return ImportOnce(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "import-4k") == 0) {
    if (prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) {
      std::perror("prctl");
      return 1;
    }
    return ImportOnce(argv[2]);
  }
  if (argc >= 3 && std::strcmp(argv[1], "floor") == 0) {
    return ReadAndCountLines(argv[2]) == static_cast<std::size_t>(-1) ? 1 : 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "peak") == 0) {
    std::printf("%ld\n", RunChild("import", argv[2]).peakKibibytes);
    return 0;
  }
  if (argc >= 4 && std::strcmp(argv[1], "compare") == 0) {
    return Compare(argv[2], std::atoi(argv[3]), argc >= 5 ? argv[4] : "import");
  }
  std::fprintf(stderr, "usage: %s import|import-4k|floor|peak FILE | compare FILE PAIRS [MODE]\n", argv[0]);
  return 2;
}
