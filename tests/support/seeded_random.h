// A small pseudo-random generator (splitmix64), fully determined by its seed,
// so that generated files and generated test inputs are the same on every run.
#ifndef TOLVAREN_TESTS_SEEDED_RANDOM_H
#define TOLVAREN_TESTS_SEEDED_RANDOM_H

#include <cstddef>
#include <cstdint>
#include <string_view>

class SeededRandom {
 public:
  explicit SeededRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // A whole number in [0, n).
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
  // A whole number in [low, high].
  int Between(int low, int high) { return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1)); }
  // True with the given chance in percent.
  bool Percent(int chance) { return Between(0, 99) < chance; }
  // One character of `alphabet`.
  char From(std::string_view alphabet) { return alphabet[Below(alphabet.size())]; }

 private:
  std::uint64_t state_;
};

#endif
