#ifndef TOLVAREN_PLATFORM_C_NUMBER_FROM_CHARS_H
#define TOLVAREN_PLATFORM_C_NUMBER_FROM_CHARS_H

namespace Platform {

// strtod in the "C" locale built on std::from_chars, so that it needs no C
// library locale at all and rounds correctly wherever it runs. Gives the
// same double as glibc's strtod, bit for bit: leading blanks (tab, LF, VT,
// FF, CR, space), one sign, decimal and 0x hexadecimal forms, INF, INFINITY
// and NAN in any case with glibc's NAN(n) payloads, infinity on overflow and
// a signed zero on underflow, and +0.0 when the text holds no number.
double StrtodFromChars(const char* text);

}  // namespace Platform

#endif
