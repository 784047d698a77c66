// A square grid levelling network for the benchmarks, the same for the same
// side and seed on every machine: side × side points on rolling ground 300 m
// apart, a section between each two neighbours levelled as one run of two
// set-ups through a change point, and five known points (the corners and
// the centre). Each set-up's height difference carries a random error of
// about 0.4 mm.
#ifndef TOLVAREN_BENCH_GRID_NETWORK_H
#define TOLVAREN_BENCH_GRID_NETWORK_H

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/seeded_random.h"

struct GridSetup {
  double backReading;  // metres
  double foreReading;
  double backDistance;  // metres
  double foreDistance;
};

struct GridSection {
  std::uint32_t from;  // point numbers, row * side + column
  std::uint32_t to;
  GridSetup setups[2];
};

class GridNetwork {
 public:
  GridNetwork(int side, std::uint64_t seed) : side_(side) {
    SeededRandom random(seed);
    const std::uint32_t n = static_cast<std::uint32_t>(side) * static_cast<std::uint32_t>(side);
    heights_.resize(n);
    for (std::uint32_t p = 0; p < n; ++p) heights_[p] = TrueHeight(p);
    sections_.reserve(2 * n);
    for (std::uint32_t p = 0; p < n; ++p) {
      const std::uint32_t row = p / static_cast<std::uint32_t>(side);
      const std::uint32_t column = p % static_cast<std::uint32_t>(side);
      if (column + 1 < static_cast<std::uint32_t>(side)) sections_.push_back(Levelled(p, p + 1, random));
      if (row + 1 < static_cast<std::uint32_t>(side)) {
        sections_.push_back(Levelled(p, p + static_cast<std::uint32_t>(side), random));
      }
    }
    const std::uint32_t last = static_cast<std::uint32_t>(side - 1);
    const std::uint32_t s = static_cast<std::uint32_t>(side);
    known_ = {0, last, last * s, last * s + last, (s / 2) * s + s / 2};
  }

  int Side() const { return side_; }
  std::size_t PointCount() const { return heights_.size(); }
  const std::vector<GridSection>& Sections() const { return sections_; }
  const std::vector<std::uint32_t>& Known() const { return known_; }
  double Height(std::uint32_t point) const { return heights_[point]; }

  // A 4-character name (the reader keeps four): a letter and three base-36
  // digits, for up to 26·36³ = 1,213,056 points. Change points are named
  // "0001", which no grid point is.
  static std::string PointName(std::uint32_t point) {
    static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string name(4, ' ');
    name[3] = kDigits[point % 36];
    name[2] = kDigits[point / 36 % 36];
    name[1] = kDigits[point / 1296 % 36];
    name[0] = static_cast<char>('A' + point / 46656 % 26);
    return name;
  }

  // The number of the point PointName named.
  static std::uint32_t PointNumber(const std::string& name) {
    auto digit = [](char c) { return static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10); };
    return static_cast<std::uint32_t>(name[0] - 'A') * 46656 + digit(name[1]) * 1296 + digit(name[2]) * 36 +
           digit(name[3]);
  }

 private:
  double TrueHeight(std::uint32_t point) const {
    const double x = 0.3 * static_cast<double>(point % static_cast<std::uint32_t>(side_));
    const double y = 0.3 * static_cast<double>(point / static_cast<std::uint32_t>(side_));
    return 120.0 + 8.0 * std::sin(x / 1.7) * std::cos(y / 2.3) + 0.5 * x - 0.2 * y;
  }

  // About N(0, 0.4 mm) from a sum of uniforms.
  static double Error(SeededRandom& random) {
    double sum = 0;
    for (int k = 0; k < 4; ++k) sum += static_cast<double>(random.Between(-10000, 10000)) / 10000.0;
    return sum * 0.4e-3 / std::sqrt(4.0 / 3.0);
  }

  GridSection Levelled(std::uint32_t from, std::uint32_t to, SeededRandom& random) const {
    GridSection section{from, to, {}};
    const double rise = heights_[to] - heights_[from];
    const double firstRise = rise * static_cast<double>(random.Between(30, 70)) / 100.0;
    const double rises[2] = {firstRise, rise - firstRise};
    for (GridSetup& setup : section.setups) {
      const double rise_k = rises[&setup - section.setups];
      setup.backReading = static_cast<double>(random.Between(12000, 26000)) / 10000.0 + (rise_k > 0 ? rise_k / 2 : 0);
      setup.foreReading = setup.backReading - rise_k + Error(random);
      setup.backDistance = static_cast<double>(random.Between(3500, 4000)) / 100.0;
      setup.foreDistance = setup.backDistance + static_cast<double>(random.Between(-150, 150)) / 100.0;
    }
    return section;
  }

  int side_;
  std::vector<double> heights_;
  std::vector<GridSection> sections_;
  std::vector<std::uint32_t> known_;
};

#endif
