#ifndef TOLVAREN_PLATFORM_TEXT_MODE_H
#define TOLVAREN_PLATFORM_TEXT_MODE_H

#include <cstddef>
#include <string>

namespace Platform {

// Text-mode reading of a file that arrives in pieces: the first 0x1A
// (Ctrl-Z) ends the data, each CR LF pair becomes a single LF (also where
// the pair straddles two pieces), a CR not followed by LF stays, and every
// other byte is kept as it is.
class TextModeTranslator {
 public:
  // How far the text may be written before the piece it comes from when
  // both share one buffer.
  static constexpr std::size_t kGap = 16;

  // Translates the `size` bytes at `in` and writes their text at `out`;
  // returns how many characters it wrote. `out` lies in another buffer, or
  // in the same one at least kGap bytes before `in`; it may be written up to
  // `in` + `size`. A CR at the end of the piece is held back until the next
  // piece (or Finish) shows what follows it. After a Ctrl-Z every piece
  // gives nothing.
  std::size_t Translate(const char* in, std::size_t size, char* out);
  // At the end of the file: writes the CR held back, if any, and returns how
  // many characters it wrote (0 or 1).
  std::size_t Finish(char* out);

 private:
  bool heldCr_ = false;
  bool ended_ = false;
};

// The text of the whole file whose bytes are `bytes`, in place.
void ApplyTextMode(std::string& bytes);

}  // namespace Platform

#endif
