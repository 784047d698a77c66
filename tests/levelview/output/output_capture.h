// What levelview's writers put out, captured for a test: `write` gets an
// OutputBuffer over a temporary file, whose bytes come back as a string.
#ifndef TOLVAREN_TESTS_LEVELVIEW_OUTPUT_CAPTURE_H
#define TOLVAREN_TESTS_LEVELVIEW_OUTPUT_CAPTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tools/levelview/output/output_buffer.h"

template <typename Write>
std::string CapturedOutput(const Write& write) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  {
    Levelview::OutputBuffer out(fileno(file));
    write(out);
    EXPECT_TRUE(out.Flush());
  }
  std::string text;
  std::rewind(file);
  char buffer[4096];
  for (std::size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
  std::fclose(file);
  return text;
}

#endif
