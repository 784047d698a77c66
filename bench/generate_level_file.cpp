// Writes a realistic SDR20 level file of a given size, the same bytes for the
// same seed on every machine:
//
//   generate_level_file OUTPUT MEGABYTES [SEED [VALUES]]
//
// MEGABYTES is a decimal number of millions of bytes (0.5, 1, 100); the file
// ends with the first whole record at or past that size. VALUES is the shape
// of the sights' two values, each in a field of ten characters:
//   usual      right-aligned fixed decimals as instruments write them,
//              "   3.24350" and "    23.456" (the default)
//   short      right-aligned numbers of 1 to 8 characters
//   long       right-aligned numbers of 9 or 10 characters
//   left       left-aligned numbers of 1 to 8 characters
//   negative   the usual values with a minus, "  -3.24350"
// All but the usual ones have random digits with a point, a comma or no
// mark at a random place. The file holds a
// header, then jobs of a few levelling runs each: a job record, procedure
// notes (some naming a paired observation order), and runs of 20 to 200
// set-ups with block records now and then and sights of every kind. Records
// are 44 to 48 characters long and end with CR LF.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/seeded_random.h"

namespace {

using Random = SeededRandom;

enum class ValueShape { kUsual, kShort, kLong, kLeft, kNegative };

constexpr std::size_t kShortestRecord = 44;
constexpr std::size_t kLongestRecord = 48;

class LevelFileWriter {
 public:
  LevelFileWriter(std::FILE* out, std::uint64_t seed, std::uint64_t size, ValueShape shape)
      : out_(out), random_(seed), size_(size), shape_(shape) {}

  // True once the file has reached its size; later records are not written.
  bool Full() const { return bytes_ >= size_; }

  void Header(std::uint64_t seed) {
    char text[64];
    std::snprintf(text, sizeof text, "00NMSDR20 V04 bench level file seed %08" PRIu64, seed % 100000000u);
    Record(text);
  }

  void Job() {
    ++jobs_;
    char text[64];
    std::snprintf(text, sizeof text, "10NMJOB%04d LINE %c%02d", jobs_ % 10000, 'A' + jobs_ % 26, jobs_ % 100);
    Record(text);
    static const char* const kNotes[] = {"13NMOperator  A. Surveyor", "13NMWeather   overcast 14C",
                                         "13NMInstr     level no 4417", "13NMStaff     invar 3m pair"};
    Record(kNotes[random_.Between(0, 3)]);
  }

  // One levelling run; paired runs take every reading twice (BS1 FS1 FS2 BS2).
  void Run() {
    const bool paired = random_.Percent(30);
    Record(paired ? "13NMLVProcess:BFFB" : "13NMLVProcess:BF");
    ++runs_;
    char text[64];
    std::snprintf(text, sizeof text, "62NM%5d", ++block_ % 100000);
    Record(text);

    char start[8];
    PointName('B', runs_, start);
    std::memcpy(point_, start, sizeof point_);
    double height = random_.Between(100000, 9999999) / 10000.0;
    const bool unknownStart = random_.Percent(3);
    char value[16];
    Value(unknownStart ? 0.0 : height, 4, value);
    std::snprintf(text, sizeof text, "61NM%s%-16s%s", start, "", value);
    Record(text);

    const int setUps = random_.Between(20, 200);
    for (int i = 0; i < setUps; ++i) {
      if (i > 0 && random_.Percent(2)) {
        std::snprintf(text, sizeof text, "62NM%5d", ++block_ % 100000);
        Record(text);
      }
      const bool last = i == setUps - 1;
      char back[8], fore[8];
      std::memcpy(back, point_, sizeof point_);
      PointName(last ? 'B' : 'T', ++points_, fore);
      std::memcpy(point_, fore, sizeof point_);
      if (paired) {
        Sight(back, "BS1");
        Sight(fore, "FS1");
        Sight(fore, "FS2");
        Sight(back, "BS2");
      } else {
        Sight(back, "BS");
        if (random_.Percent(10)) {
          char side[8];
          PointName('S', ++points_, side);
          Sight(side, random_.Percent(50) ? "IS" : "IS1");
        }
        Sight(fore, "FS");
      }
      if (last) Sight(fore, "FIX");
    }
  }

 private:
  // A 4-character point name: a letter and three digits.
  static void PointName(char letter, int number, char* out) { std::snprintf(out, 8, "%c%03d", letter, number % 1000); }

  // A value right-aligned in a 10-character field; now and then with a
  // decimal comma, as some instruments write it.
  void Value(double value, int decimals, char* out) {
    std::snprintf(out, 16, "%10.*f", decimals, value);
    if (random_.Percent(2)) {
      if (char* point = std::strchr(out, '.')) *point = ',';
    }
  }

  // `length` random digits with a point, a comma or no mark in a random
  // place among them; the first digit is not 0 unless the number is "0".
  void Number(int length, char* out) {
    const int digits = length == 1 ? 1 : length - random_.Between(0, 1);
    const int mark = digits == length ? length : random_.Between(0, digits);
    for (int i = 0, digit = 0; i < length; ++i) {
      if (i == mark) {
        out[i] = random_.Percent(50) ? '.' : ',';
      } else {
        out[i] = static_cast<char>('0' + random_.Between(digit == 0 && digits > 1 && mark > 1 ? 1 : 0, 9));
        ++digit;
      }
    }
    out[length] = '\0';
  }

  // One value of a sight in its field of ten characters, of the file's shape.
  void SightValue(double usual, int decimals, char* out) {
    char number[16];
    switch (shape_) {
      case ValueShape::kUsual:
        Value(usual, decimals, out);
        break;
      case ValueShape::kNegative:
        Value(-usual, decimals, out);
        break;
      case ValueShape::kShort:
        Number(random_.Between(1, 8), number);
        std::snprintf(out, 16, "%10s", number);
        break;
      case ValueShape::kLong:
        Number(random_.Between(9, 10), number);
        std::snprintf(out, 16, "%10s", number);
        break;
      case ValueShape::kLeft:
        Number(random_.Between(1, 8), number);
        std::snprintf(out, 16, "%-10s", number);
        break;
    }
  }

  void Sight(const char* name, const char* label) {
    char reading[16], distance[16], text[64];
    SightValue(random_.Between(3000, 42000) / 10000.0, 5, reading);
    SightValue(random_.Between(200, 60000) / 1000.0, 3, distance);
    std::snprintf(text, sizeof text, "63NM%s%s%s%-16s", name, reading, distance, label);
    Record(text);
  }

  // Writes the record padded with spaces to a length from 44 to 48, then CR LF.
  void Record(const char* text) {
    if (Full()) return;
    const std::size_t length = std::strlen(text);
    const std::size_t target = static_cast<std::size_t>(random_.Between(0, 4)) + kShortestRecord;
    char line[kLongestRecord + 3];
    const std::size_t kept = length < kLongestRecord ? length : kLongestRecord;
    std::memcpy(line, text, kept);
    std::size_t size = kept;
    while (size < target) line[size++] = ' ';
    line[size++] = '\r';
    line[size++] = '\n';
    std::fwrite(line, 1, size, out_);
    bytes_ += size;
  }

  std::FILE* out_;
  Random random_;
  std::uint64_t size_;
  ValueShape shape_;
  std::uint64_t bytes_ = 0;
  int jobs_ = 0, runs_ = 0, points_ = 0, block_ = 0;
  char point_[5] = "B000";
};

constexpr char kHelp[] = R"(Usage: generate_level_file OUTPUT MEGABYTES [SEED [VALUES]]

Writes a realistic SDR20 level file to OUTPUT, the same bytes for the same
arguments on every machine: a header, then jobs of a few levelling runs each
(a job record, procedure notes, some naming the paired observation order
BFFB, and runs of 20 to 200 set-ups with block records and sights of every
kind). Records are 44 to 48 characters long and end with CR LF.

  MEGABYTES  the size in millions of bytes (0.5, 1, 100): the file ends with
             the first whole record at or past it
  SEED       the random numbers' seed, a whole number (default 1): another
             seed gives another file of the same shape
  VALUES     the shape of the sights' two values (reading and distance),
             each in a field of ten characters:
    usual      right-aligned fixed decimals as instruments write them,
               "   3.24350" and "    23.456" (the default)
    short      right-aligned numbers of 1 to 8 characters
    long       right-aligned numbers of 9 or 10 characters
    left       left-aligned numbers of 1 to 8 characters
    negative   the usual values with a minus, "  -3.24350" (levelview warns
               of the distances, which are below zero)
  All but the usual ones have random digits with a point, a comma or no mark
  at a random place: they test the number reading, not the levelling.

Exit status: 0 written, 1 OUTPUT could not be written, 2 a mistake in the
arguments. -h or --help shows this text.
)";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kHelp, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  static const char* const kShapes[] = {"usual", "short", "long", "left", "negative"};
  int values = 0;
  while (argc == 5 && values < 5 && std::strcmp(argv[4], kShapes[values]) != 0) ++values;
  if (argc < 3 || argc > 5 || values == 5) {
    std::fprintf(stderr,
                 "usage: %s OUTPUT MEGABYTES [SEED [usual|short|long|left|negative]]\n"
                 "(%s --help explains them)\n",
                 argv[0], argv[0]);
    return 2;
  }
  const double megabytes = std::strtod(argv[2], nullptr);
  const std::uint64_t seed = argc >= 4 ? std::strtoull(argv[3], nullptr, 10) : 1;
  if (!(megabytes > 0)) {
    std::fprintf(stderr, "MEGABYTES must be a positive number\n");
    return 2;
  }
  const auto target = static_cast<std::uint64_t>(megabytes * 1e6);

  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  static char buffer[1 << 16];
  std::setvbuf(out, buffer, _IOFBF, sizeof buffer);

  LevelFileWriter writer(out, seed, target, static_cast<ValueShape>(values));
  writer.Header(seed);
  Random shape(seed ^ 0x5D5D5D5Du);
  while (!writer.Full()) {
    writer.Job();
    for (int runs = shape.Between(1, 6); runs > 0 && !writer.Full(); --runs) writer.Run();
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
