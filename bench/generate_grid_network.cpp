// Writes the benchmark's grid network (grid_network.h) as SDR20 level
// files, for the adjustment measured end to end through levelview:
//
//   generate_grid_network OUTPUT SIDE [SEED [FILES]]
//
// The sections are spread over FILES files (default 1), OUTPUT-1.sdr ...;
// with one file it is OUTPUT itself. Each section is one run (a grid point
// to its neighbour: every grid point is a junction) of two set-ups through
// change point 0001; a run start carries its height where it is a known
// point, else a provisional height to the centimetre. OUTPUT.csv (or OUTPUT's name with .csv) gets the
// known heights as name,height rows for --control. Records end with CR LF.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/grid_network.h"

namespace {

void Record(std::FILE* out, const char* text) { std::fprintf(out, "%s\r\n", text); }

void Sight(std::FILE* out, const std::string& name, double reading, double distance, const char* label) {
  char text[80];
  std::snprintf(text, sizeof text, "63NM%-4s%10.5f%10.3f%-16s", name.c_str(), reading, distance, label);
  Record(out, text);
}

void WriteRun(std::FILE* out, const GridNetwork& grid, const GridSection& section, bool startKnown, int& block) {
  const std::string from = GridNetwork::PointName(section.from);
  const std::string to = GridNetwork::PointName(section.to);
  char text[80];
  Record(out, "13NMLVProcess: BF");
  std::snprintf(text, sizeof text, "62NM%5d", ++block % 100000);
  Record(out, text);
  // A known start carries its height; another carries a provisional height
  // to the centimetre, as a surveyor carries one from the last run (a
  // start without a value would be a warning for every run).
  const double start = startKnown ? grid.Height(section.from) : std::round(grid.Height(section.from) * 100) / 100;
  std::snprintf(text, sizeof text, "61NM%-4s%-16s%10.4f", from.c_str(), "", start);
  Record(out, text);
  const std::string points[3] = {from, "0001", to};
  for (int k = 0; k < 2; ++k) {
    const GridSetup& setup = section.setups[k];
    Sight(out, points[k], setup.backReading, setup.backDistance, "BS");
    Sight(out, points[k + 1], setup.foreReading, setup.foreDistance, "FS");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5 || std::atoi(argv[2]) < 2 || (argc == 5 && std::atoi(argv[4]) < 1)) {
    std::fprintf(stderr, "usage: %s OUTPUT SIDE [SEED [FILES]]\n", argv[0]);
    return 2;
  }
  const std::string output = argv[1];
  const int side = std::atoi(argv[2]);
  if (static_cast<long>(side) * side > 26L * 36 * 36 * 36) {
    std::fprintf(stderr, "at most 1,213,056 points: four characters name them\n");
    return 2;
  }
  const std::uint64_t seed = argc >= 4 ? std::strtoull(argv[3], nullptr, 10) : 1;
  const int files = argc == 5 ? std::atoi(argv[4]) : 1;
  const GridNetwork grid(side, seed);

  std::vector<bool> known(grid.PointCount(), false);
  for (std::uint32_t p : grid.Known()) known[p] = true;
  const std::string stem =
      output.size() > 4 && output.substr(output.size() - 4) == ".sdr" ? output.substr(0, output.size() - 4) : output;
  std::FILE* control = std::fopen((stem + ".csv").c_str(), "wb");
  if (control == nullptr) {
    std::perror((stem + ".csv").c_str());
    return 1;
  }
  std::fprintf(control, "name,height\r\n");
  for (std::uint32_t p : grid.Known()) {
    std::fprintf(control, "%s,%.4f\r\n", GridNetwork::PointName(p).c_str(), grid.Height(p));
  }
  std::fclose(control);

  const std::size_t sections = grid.Sections().size();
  for (int f = 0; f < files; ++f) {
    const std::string path = files == 1 ? output : stem + "-" + std::to_string(f + 1) + ".sdr";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
      std::perror(path.c_str());
      return 1;
    }
    static char buffer[1 << 16];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
    char text[80];
    std::snprintf(text, sizeof text, "00NMSDR20 V04 grid network %dx%d seed %llu", side, side,
                  static_cast<unsigned long long>(seed));
    Record(out, text);
    std::snprintf(text, sizeof text, "10NMGRID %d", f + 1);
    Record(out, text);
    int block = 0;
    const std::size_t first = sections * static_cast<std::size_t>(f) / static_cast<std::size_t>(files);
    const std::size_t end = sections * static_cast<std::size_t>(f + 1) / static_cast<std::size_t>(files);
    for (std::size_t i = first; i < end; ++i) {
      const GridSection& section = grid.Sections()[i];
      WriteRun(out, grid, section, known[section.from], block);
    }
    if (std::fclose(out) != 0) {
      std::perror(path.c_str());
      return 1;
    }
  }
  return 0;
}
