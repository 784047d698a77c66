// The host helper header: its conversions, the owning pointer's reference
// counting, the text owner, the loader's failures and the do-nothing sink.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "plugin/tolvaren_host.h"
#include "tests/support/import_file.h"
#include "tests/support/temp_file.h"

namespace {

using namespace std::string_view_literals;

struct ValidCase {
  std::string_view utf8;
  std::u16string_view utf16;
};

const ValidCase kValid[] = {
    {""sv, u""sv},
    {"BM01.sdr"sv, u"BM01.sdr"sv},
    {"\x7F"sv, u"\x7F"sv},                                        // last one-byte form
    {"\xC2\x80"sv, u"\x80"sv},                                    // first two-byte form
    {"M\xC3\xA4tning"sv, u"M\u00E4tning"sv},                      // ä
    {"\xDF\xBF"sv, u"\u07FF"sv},                                  // last two-byte form
    {"\xE0\xA0\x80"sv, u"\u0800"sv},                              // first three-byte form
    {"\xE2\x82\xAC"sv, u"\u20AC"sv},                              // €
    {"\xED\x9F\xBF"sv, u"\uD7FF"sv},                              // just below the surrogates
    {"\xEE\x80\x80"sv, u"\uE000"sv},                              // just above them
    {"\xEF\xBF\xBF"sv, u"\uFFFF"sv},                              // last three-byte form
    {"\xF0\x90\x80\x80"sv, u"\xD800\xDC00"sv},                    // U+10000, first pair
    {"\xF0\x9F\x93\x90"sv, u"\xD83D\xDCD0"sv},                    // U+1F4D0
    {"\xF4\x8F\xBF\xBF"sv, u"\xDBFF\xDFFF"sv},                    // U+10FFFF, last pair
    {"x\xF0\x9F\x93\x90y\xC3\xA4"sv, u"x\xD83D\xDCD0y\u00E4"sv},  // mixed
};

// Each of these could name a different file after a round trip.
const std::string_view kInvalid[] = {
    "\x80"sv,                  // continuation byte without a lead
    "ab\xBF"sv,                // the same after text
    "\xC3"sv,                  // lead at the end
    "\xE2\x82"sv,              // three-byte form cut short
    "\xF0\x9F\x93"sv,          // four-byte form cut short
    "\xC3(x"sv,                // lead followed by a non-continuation
    "\xE2\x28\xA1"sv,          // the same in the middle of a form
    "\xC0\x80"sv,              // overlong NUL
    "\xC1\xBF"sv,              // overlong two-byte form
    "\xE0\x9F\xBF"sv,          // overlong three-byte form
    "\xF0\x8F\xBF\xBF"sv,      // overlong four-byte form
    "\xED\xA0\x80"sv,          // encoded high surrogate
    "\xED\xBF\xBF"sv,          // encoded low surrogate
    "\xF4\x90\x80\x80"sv,      // past U+10FFFF
    "\xF8\x88\x80\x80\x80"sv,  // five-byte lead
    "\xFF"sv,                  // never in UTF-8
    "a\0b"sv,                  // a NUL would cut a path short
    "\0"sv,
};

TEST(HostHelperText, Utf8ToUtf16Table) {
  for (const ValidCase& c : kValid) {
    const std::optional<std::u16string> wide = TolvarenHost::Utf8ToUtf16(c.utf8);
    ASSERT_TRUE(wide.has_value()) << ::testing::PrintToString(std::string(c.utf8));
    EXPECT_EQ(*wide, c.utf16) << ::testing::PrintToString(std::string(c.utf8));
    // The plug-in's own path type holds the same code units.
    const std::optional<TolvarenHost::PluginPath> path = TolvarenHost::PluginPathFromUtf8(c.utf8);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(std::u16string(path->begin(), path->end()), c.utf16);
    // And back, in both forms.
    EXPECT_EQ(TolvarenHost::Utf16ToUtf8(c.utf16), c.utf8) << ::testing::PrintToString(std::string(c.utf8));
    EXPECT_EQ(TolvarenHost::Utf16ToUtf8Strict(c.utf16), std::optional<std::string>(c.utf8))
        << ::testing::PrintToString(std::string(c.utf8));
  }
}

TEST(HostHelperText, InvalidUtf8IsRefused) {
  for (std::string_view bad : kInvalid) {
    EXPECT_FALSE(TolvarenHost::Utf8ToUtf16(bad).has_value()) << ::testing::PrintToString(std::string(bad));
    EXPECT_FALSE(TolvarenHost::PluginPathFromUtf8(bad).has_value()) << ::testing::PrintToString(std::string(bad));
  }
}

TEST(HostHelperText, UnpairedSurrogatesBecomeReplacementCharactersOrFail) {
  const struct {
    std::u16string_view utf16;
    std::string_view utf8;
  } cases[] = {
      {u"\xD800"sv, "\xEF\xBF\xBD"sv},                              // high at the end
      {u"\xDC00x"sv, "\xEF\xBF\xBDx"sv},                            // low without high
      {u"\xD83Dx"sv, "\xEF\xBF\xBDx"sv},                            // high before a non-surrogate
      {u"\xDC00\xD800"sv, "\xEF\xBF\xBD\xEF\xBF\xBD"sv},            // a pair the wrong way round
      {u"\xD800\xD800\xDC00"sv, "\xEF\xBF\xBD\xF0\x90\x80\x80"sv},  // a high, then a pair
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TolvarenHost::Utf16ToUtf8(c.utf16), c.utf8) << ::testing::PrintToString(std::string(c.utf8));
    EXPECT_FALSE(TolvarenHost::Utf16ToUtf8Strict(c.utf16).has_value()) << ::testing::PrintToString(std::string(c.utf8));
  }
}

// The plug-in's own count tells what the pointer did: a Release that
// returns true was the last one.
TEST(HostHelperPointer, CopiesAddAReferenceAndDestructionDropsIt) {
  const TolvarenHost::PluginLibrary& library = TheLibrary().library();
  TolvarenHost::PluginPtr first = library.Create();
  ASSERT_TRUE(first);
  TolvarenHost::PluginPtr second = first;             // 2 references
  TolvarenHost::PluginPtr third = std::move(second);  // still 2
  EXPECT_FALSE(second);                               // NOLINT(bugprone-use-after-move): a moved-from pointer is null
  {
    const TolvarenHost::PluginPtr scoped = third;  // NOLINT(performance-unnecessary-copy-initialization): 3
  }                                                // back to 2
  first.reset();                                   // 1
  EXPECT_FALSE(first);
  Plugin::IVelkBasedMIP* raw = third.Detach();  // the caller's now
  EXPECT_FALSE(third);
  EXPECT_TRUE(raw->Release());
}

TEST(HostHelperPointer, AdoptTakesOverAndShareAddsOne) {
  const TolvarenHost::PluginLibrary& library = TheLibrary().library();
  Plugin::IVelkBasedMIP* raw = library.factory()();
  {
    const TolvarenHost::PluginPtr adopted = TolvarenHost::PluginPtr::Adopt(raw);
    // GetInterface adds a reference that Adopt then owns.
    const TolvarenHost::PluginPtr viaInterface =
        TolvarenHost::PluginPtr::Adopt(static_cast<Plugin::IVelkBasedMIP*>(adopted->GetInterface(1)));
    EXPECT_EQ(viaInterface.get(), raw);
    TolvarenHost::PluginPtr shared = TolvarenHost::PluginPtr::Share(raw);
    TolvarenHost::PluginPtr assigned;
    assigned = shared;
    EXPECT_EQ(assigned.get(), raw);
  }
  // Every reference above was dropped: one more object shows the count
  // started again from the factory's 1.
  EXPECT_TRUE(TolvarenHost::PluginPtr::Adopt(library.factory()()).Detach()->Release());
}

TEST(HostHelperText, TakenTextsReadAndFree) {
  const TolvarenHost::PluginLibrary& library = TheLibrary().library();
  const TolvarenHost::PluginPtr plugin = library.Create();
  EXPECT_EQ(library.Take(plugin->GetName()).ToUtf8(), "Tolvaren");
  const TolvarenHost::PluginText filter = library.Take(plugin->GetFileFilter());
  EXPECT_EQ(std::u16string(filter.view().begin(), filter.view().end()), u"*.txt;*.sdr");
  TolvarenHost::PluginText moved = library.Take(plugin->GetTextA(nullptr));
  moved = library.Take(plugin->GetFormatName());  // frees the empty text
  EXPECT_EQ(moved.ToUtf8(), "Tolvaren");
  EXPECT_TRUE(library.Take(nullptr).view().empty());
}

TEST(HostHelperLoader, FailuresSayWhichStepAndWhy) {
  TolvarenHost::LoadError error;
  const TempFolder folder;
  const std::string missing = folder.path() + "/none.so";
  EXPECT_FALSE(TolvarenHost::PluginLibrary::Load(missing, error).has_value());
  EXPECT_EQ(error.kind, TolvarenHost::LoadError::kCannotLoad);
  EXPECT_FALSE(error.message.empty());

  // A library that loads but is no plug-in.
#if defined(_WIN32)
  const char* other = "kernel32.dll";
#else
  const char* other = "libc.so.6";
#endif
  EXPECT_FALSE(TolvarenHost::PluginLibrary::Load(other, error).has_value());
  EXPECT_EQ(error.kind, TolvarenHost::LoadError::kNotAPlugin);
  EXPECT_NE(error.message.find("CreatePluginVelk"), std::string::npos) << error.message;

#if defined(_WIN32)
  EXPECT_FALSE(TolvarenHost::PluginLibrary::Load("\xC3(.dll", error).has_value());
  EXPECT_EQ(error.kind, TolvarenHost::LoadError::kBadPath);
#endif
  // The plug-in's own path with a NUL and more after it is refused, not
  // loaded by the part before the NUL.
  const std::string withNul = std::string(TOLVAREN_PLUGIN_PATH) + '\0' + "x";
  EXPECT_FALSE(TolvarenHost::PluginLibrary::Load(withNul, error).has_value());
  EXPECT_EQ(error.kind, TolvarenHost::LoadError::kBadPath);
}

// A sink that overrides two operations imports a whole file: every other
// slot lands on SinkBase's empty ones.
TEST(HostHelperSink, OverridesOnlyWhatItNeeds) {
  struct RunsAndPoints final : TolvarenHost::SinkBase {
    void SetRunName(const char* name) override { runs += std::string(name) + "\n"; }
    void CommitPoint() override { ++points; }
    std::string runs;
    int points = 0;
  } sink;
  TempFolder folder;
  const std::optional<TolvarenHost::PluginPath> path =
      TolvarenHost::PluginPathFromUtf8(folder.Write("level.sdr",
                                                    "10NMJOB\n61NMBM01                  102.3450\n"
                                                    "63NMBM01    1.4235     25.30BS\n"
                                                    "63NMTP01    1.0812     24.90FS\n"));
  ASSERT_TRUE(path.has_value());
  const TolvarenHost::PluginPtr plugin = TheLibrary().library().Create();
  plugin->Import(path->c_str(), &sink);
  EXPECT_EQ(sink.runs, "JOB - BM01\n");
  EXPECT_EQ(sink.points, 3);
}

}  // namespace
