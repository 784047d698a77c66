// Checks of one raw line against what the plug-in made of it. The plug-in
// reads values as the C library does, so "1.5m" gives 1.5 and "abc" gives
// 0 without a word; these checks find such fields, so that levelview can
// tell the person looking at the file. Plain functions over the line's
// bytes; a message is added only when something is found.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_LINE_CHECKS_H
#define TOLVAREN_TOOLS_LEVELVIEW_LINE_CHECKS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tools/levelview/import/level_data.h"

namespace Levelview {

// Where the fields of the records checked here stand: `count` bytes from
// `offset` (columns counted from 0) as the plug-in cuts them, and the
// field's name in messages.
struct FieldPlace {
  std::size_t offset;
  std::size_t count;
  const char* name;
};
constexpr FieldPlace kSightValueA{8, 10, "reading"};
constexpr FieldPlace kSightValueB{18, 10, "distance"};
constexpr FieldPlace kSightLabel{28, 16, "label"};
constexpr FieldPlace kRunStartValue{24, 10, "start height"};

// A field as the plug-in cuts it: `count` bytes from `offset` (counted from
// 0), empty when the line is shorter than `count` or ends before `offset`;
// a line that ends inside the field gives the part that is there.
std::string_view FieldOf(std::string_view line, std::size_t offset, std::size_t count);

// Whether a value field holds a plain decimal number: spaces around it, one
// optional sign, digits with at most one decimal point or comma, and an
// optional exponent (e or E, optional sign, digits). Empty, "1.5m", "1 5",
// "0x10", "1.2.3", "nan" and "inf" are not.
bool IsPlainDecimal(std::string_view field);

// IsPlainDecimal(FieldOf(line, offset, count)).
bool IsPlainDecimalAt(std::string_view line, std::size_t offset, std::size_t count);

// Whether a label, spaces around it removed, is one of the twelve that give
// a sight its kind (BS, FS, IS, FIX, each also with 1 or 2).
bool IsKnownLabel(std::string_view label);

// The text of a field for a message: printable ASCII kept, other bytes as
// \xNN, at most 20 bytes.
std::string QuotedField(std::string_view field);

// The label of a sight record `line` (columns 29 to 44) as the file gives
// it, spaces around it removed; empty when the line is too short.
std::string_view SightLabel(std::string_view line);

// Which value fields of a sight record are blank or no plain decimal
// number: what the plug-in read from them is no reading or distance.
struct UnreadableValues {
  bool valueA = false;  // the reading
  bool valueB = false;  // the distance
};

// Messages about the value fields of the sight record `line` from which
// `point` was made; returns which of them cannot be read, found by the same
// look at the fields.
UnreadableValues CheckSightValues(std::string_view line, const PointRecord& point, std::vector<std::string>& messages);

// The message about a sight's `label` (as SightLabel gives it), if it is
// none of the known ones.
void CheckSightLabel(std::string_view label, std::vector<std::string>& messages);

// Messages about the run start `line` from which `point` was begun (its
// value field; a blank one is left to the run-start check).
void CheckRunStartLine(std::string_view line, const PointRecord& point, std::vector<std::string>& messages);

}  // namespace Levelview

#endif
