// The binary layout a host relies on, checked without the public header's
// declarations: the plug-in's operations are called by slot number, and the
// sink is a bare table of 32 functions that records which slot was called.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "tests/support/import_file.h"

namespace {

void* Slot(void* object, int index) { return (*static_cast<void***>(object))[index]; }

template <class Result, class... Args>
Result Call(void* object, int index, Args... args) {
  return reinterpret_cast<Result (*)(void*, Args...)>(Slot(object, index))(object, args...);
}

TEST(TableLayout, PluginOperationsBySlot) {
  void* plugin = TheLibrary().Create();
  EXPECT_EQ(Call<std::int32_t>(plugin, 5), 1);
  EXPECT_EQ(Call<std::int32_t>(plugin, 8), 0);
  EXPECT_EQ(Call<std::int32_t>(plugin, 13), 0);
  EXPECT_EQ(Call<std::int32_t>(plugin, 15, static_cast<void*>(nullptr)), -1);
  EXPECT_FALSE(Call<bool>(plugin, 16, static_cast<void*>(nullptr)));
  EXPECT_TRUE(Call<bool>(plugin, 12, "00NMSDR20", static_cast<void*>(nullptr)));
  EXPECT_FALSE(Call<bool>(plugin, 12, "00NMSDR21", static_cast<void*>(nullptr)));
  EXPECT_EQ(TheLibrary().TakeString(Call<BSTR>(plugin, 3)), u"Tolvaren");
  EXPECT_EQ(TheLibrary().TakeString(Call<BSTR>(plugin, 9)), u"*.txt;*.sdr");
  EXPECT_EQ(TheLibrary().TakeString(Call<BSTR>(plugin, 10)), u"Tolvaren");
  for (int slot : {14, 17}) EXPECT_EQ(TheLibrary().TakeString(Call<BSTR>(plugin, slot, plugin)), u"") << slot;
  EXPECT_EQ(TheLibrary().TakeString(Call<BSTR>(plugin, 18, plugin, plugin)), u"");
  const GUID id = Call<GUID>(plugin, 4);
  EXPECT_EQ(id.Data1, 0xFBF6D2A6u);
  EXPECT_EQ(Call<void*>(plugin, 2, std::int32_t{1}), plugin);
  Call<void>(plugin, 0);
  EXPECT_FALSE(Call<bool>(plugin, 1));
  EXPECT_FALSE(Call<bool>(plugin, 1));
  EXPECT_TRUE(Call<bool>(plugin, 1));
}

// Slot 19 destroys the object whatever its count and frees it for flag 1
// (bit 0), returning its address: what a host's `delete` does when its
// header declares a virtual destructor there. Memory in use is the same
// after many such deletions, and the LeakSanitizer build checks the rest.
TEST(TableLayout, SlotNineteenDeletesWithFlagOne) {
  const auto inUse = [] { return mallinfo2().uordblks; };
  for (const std::uint32_t flags : {1u, 3u, 0xFFFFFFFFu}) {
    void* plugin = TheLibrary().Create();
    Call<void>(plugin, 0);  // a second reference, which the deletion ignores
    EXPECT_EQ(Call<void*>(plugin, 19, flags), plugin) << "flags " << flags;
  }
  const std::size_t before = inUse();
  for (int i = 0; i < 10000; ++i) {
    void* plugin = TheLibrary().Create();
    Call<void*>(plugin, 19, std::uint32_t{1});
  }
  EXPECT_EQ(inUse(), before);
}

// A sink made of 32 bare functions; each records its slot number. Integer
// arguments arrive in the first argument register whatever their type.
struct SlotSink {
  void* const* table;
  std::vector<int> slots;
};

template <int Index>
std::uint64_t RecordSlot(void* self) {
  static_cast<SlotSink*>(self)->slots.push_back(Index);
  if (Index == 4) return 1;   // ContinueImport: go on
  if (Index == 25) return 0;  // QuerySightKind: no match
  return 0;
}

// The table as the Itanium C++ ABI lays it out: the offset to the top of
// the object and the type information come before the first slot. The type
// given is a real sink's, so that checks of the dynamic type accept it.
template <int... Index>
std::vector<void*> MakeTable(std::integer_sequence<int, Index...>) {
  return {nullptr, const_cast<std::type_info*>(&typeid(RecordingSink)), reinterpret_cast<void*>(&RecordSlot<Index>)...};
}
constexpr int kSlotsBeforeTable = 2;

TEST(TableLayout, SinkOperationsBySlot) {
  const std::map<std::string, int> slotOf = {
      {"BeginImport", 1},          {"SetProgress", 2},        {"EndImport", 3},
      {"ContinueImport", 4},       {"SetRunName", 5},         {"SetPairedProcedureA", 12},
      {"SetPairedProcedureB", 13}, {"BeginPoint", 14},        {"CommitPoint", 15},
      {"SetPointName", 18},        {"SetPointValue", 19},     {"SetSightValueB", 20},
      {"SetBlockNumber", 21},      {"SetSightValueA", 22},    {"SetSightKind", 24},
      {"QuerySightKind", 25},      {"MarkBackSightLine", 30}, {"MarkForeSightLine", 31},
  };
  std::ifstream in(std::string(TOLVAREN_TEST_DATA) + "/survey.sdr", std::ios::binary);
  std::ostringstream survey;
  survey << in.rdbuf();

  // What the header's sink receives when no sight is confirmed ...
  RecordingSink named;
  named.queryAnswer = 0;
  std::istringstream log(ImportBytes(survey.str(), named));
  std::vector<int> expected;
  for (std::string line; std::getline(log, line);) expected.push_back(slotOf.at(line.substr(0, line.find(' '))));

  // ... must arrive at those slots of a bare table.
  const std::vector<void*> table = MakeTable(std::make_integer_sequence<int, 32>());
  SlotSink bare{table.data() + kSlotsBeforeTable, {}};
  const std::string path = TOLVAREN_TEST_DATA "/survey.sdr";
  PluginObject plugin(TheLibrary());
  const std::u16string path16(path.begin(), path.end());
  plugin->Import(path16.c_str(), reinterpret_cast<ILevelDataSink*>(&bare));
  EXPECT_EQ(bare.slots, expected);
}

}  // namespace
