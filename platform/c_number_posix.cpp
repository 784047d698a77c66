#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <new>

#include "platform/c_number.h"

namespace Platform {
namespace {

// A "C" locale object, made once and freed when the library is unloaded.
class CLocale {
 public:
  CLocale() : locale_(newlocale(LC_ALL_MASK, "C", nullptr)) {
    if (locale_ == nullptr) throw std::bad_alloc();
  }
  ~CLocale() {
    if (locale_ != nullptr) freelocale(locale_);
  }
  CLocale(const CLocale&) = delete;
  CLocale& operator=(const CLocale&) = delete;
  locale_t get() const { return locale_; }

 private:
  locale_t locale_;
};

}  // namespace

double StrtodC(const char* text) {
  static const CLocale cLocale;
  const int savedErrno = errno;
  const double value = strtod_l(text, nullptr, cLocale.get());
  errno = savedErrno;
  return value;
}

}  // namespace Platform
