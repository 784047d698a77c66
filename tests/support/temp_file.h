// Level files written by the tests into a private temporary folder.
#ifndef TOLVAREN_TESTS_TEMP_FILE_H
#define TOLVAREN_TESTS_TEMP_FILE_H

#include <string>
#include <string_view>

// A fresh folder, removed with everything in it at the end of the scope.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // Writes `bytes` to the file `name` (UTF-8) in the folder; returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const;

 private:
  std::string path_;
};

// UTF-8 to UTF-16, for turning test paths into the plug-in's path type;
// throws std::invalid_argument for text that is not UTF-8.
std::u16string ToUtf16(std::string_view utf8);

#endif
