// The floor an import is measured against: the least work that any import
// must do, reading the whole file into one freshly allocated buffer and
// finding its line feeds.
#ifndef TOLVAREN_BENCH_READ_FLOOR_H
#define TOLVAREN_BENCH_READ_FLOOR_H

#include <cstddef>

// Reads the file at `path` into a new buffer, counts its line feeds with
// memchr and frees the buffer. Returns the count; exits the program with a
// message when the file cannot be read.
std::size_t ReadAndCountLines(const char* path);

#endif
