// A host may switch its process to any locale before it imports; the import
// must deliver exactly what it delivers in the "C" locale.
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/import_file.h"

// On Windows the host's locale is tried with a Windows locale name in the
// Windows host tests.
#if !defined(_WIN32)
namespace {

// Sets a locale for the scope and restores the previous one.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string previous_;
  bool ok_ = false;
};

TEST(HostLocale, CommaLocaleChangesNothing) {
  std::ifstream in(std::string(TOLVAREN_TEST_DATA) + "/survey.sdr", std::ios::binary);
  std::ostringstream survey;
  survey << in.rdbuf();
  // Values with points, commas, exponents and blanks that a locale could
  // read differently.
  const std::string file = survey.str() +
                           "63NMV1  1.5e-3   \t -2,25BS\n"
                           "63NMV2  0x1.8p1  1,234.5 FS\n"
                           "63NMV3  \xA0"
                           "1.5    inf     IS\n"
                           "62NM\v  42\n"
                           "63NMV4  +.5      -nan    FIX\n";
  const std::string inC = ImportBytes(file);
  ScopedLocale german("de_DE.UTF-8");
  if (!german.ok()) GTEST_SKIP() << "the de_DE.UTF-8 locale is missing: run scripts/install-deps.sh";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  EXPECT_EQ(ImportBytes(file), inC);
}

}  // namespace
#endif
