// A point name field as the sink takes it.
#ifndef TOLVAREN_READER_POINT_NAME_H
#define TOLVAREN_READER_POINT_NAME_H

#include <cstddef>
#include <cstring>
#include <string_view>

namespace Reader {

// A point name field (four characters) as a NUL-terminated text for the sink.
class PointName {
 public:
  explicit PointName(std::string_view field) {  // NOLINT(cppcoreguidelines-pro-type-member-init): fills text_
    if (field.size() == kFieldWidth) {
      std::memcpy(text_, field.data(), kFieldWidth);  // the usual case, in one move
    } else if (!field.empty()) {                      // an empty field may have no data at all
      std::memcpy(text_, field.data(), field.size());
    }
    text_[field.size()] = '\0';
  }
  const char* c_str() const { return text_; }

 private:
  static constexpr std::size_t kFieldWidth = 4;
  char text_[kFieldWidth + 1];
};

}  // namespace Reader

#endif
