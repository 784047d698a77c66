// How an import walks a file: text-mode reading, the NUL cut, lines,
// progress, cancellation and record codes, seen through the sink's log.
#include <gtest/gtest.h>

#include <string>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#endif

#include "tests/support/import_file.h"
#include "tests/support/temp_file.h"

namespace {

using namespace std::string_literals;

struct FramingCase {
  const char* name;
  std::string bytes;
  std::string expected;
};

// A sight record with nothing but its code: every field is empty.
const std::string kEmptySight =
    Log({"BeginPoint", "SetPointName ''", "SetBlockNumber 0", "SetSightValueA 0", "SetSightValueB 0", "CommitPoint"});

std::string SightNamed(const std::string& quotedName) {
  return Log({"BeginPoint", ("SetPointName " + quotedName).c_str(), "SetBlockNumber 0", "SetSightValueA 0",
              "SetSightValueB 0", "CommitPoint"});
}

TEST(ImportFraming, LinesProgressAndTextMode) {
  const FramingCase cases[] = {
      {"two lines, last without LF", "A\nB",
       Log({"BeginImport 3", "ContinueImport", "SetProgress 1", "ContinueImport", "SetProgress 1", "EndImport"})},
      {"final LF makes no extra line", "A\n", Log({"BeginImport 2", "ContinueImport", "SetProgress 1", "EndImport"})},
      {"empty lines count", "\n\n",
       Log({"BeginImport 2", "ContinueImport", "SetProgress 0", "ContinueImport", "SetProgress 0", "EndImport"})},
      {"empty file", "", Log({"BeginImport 0", "EndImport"})},
      {"NUL first",
       "\0"
       "63\n"s,
       Log({"BeginImport 0", "EndImport"})},
      {"Ctrl-Z first",
       "\x1A"
       "63\n",
       Log({"BeginImport 0", "EndImport"})},
      {"NUL cuts the text",
       "ABCDE\0"
       "63\n63\n"s,
       Log({"BeginImport 5", "ContinueImport", "SetProgress 0", "EndImport"})},
      {"Ctrl-Z ends the text",
       "A\x1A"
       "B\n63\n",
       Log({"BeginImport 1", "ContinueImport", "SetProgress 0", "EndImport"})},
      {"CR LF then Ctrl-Z", "A\r\n\x1A", Log({"BeginImport 2", "ContinueImport", "SetProgress 1", "EndImport"})},
      {"CR LF becomes LF", "63\r\n", "BeginImport 3\nContinueImport\nSetProgress 2\n" + kEmptySight + "EndImport\n"},
      {"lone CR stays inside a line", "63AB\rXYZ\n",
       "BeginImport 9\nContinueImport\nSetProgress 8\n" + SightNamed("'\\x0DXYZ'") + "EndImport\n"},
      {"CR CR LF keeps one CR", "63AB\r\r\n",
       "BeginImport 6\nContinueImport\nSetProgress 5\n" + SightNamed("'\\x0D'") + "EndImport\n"},
      {"CR as the last byte stays", "63AB\r",
       "BeginImport 5\nContinueImport\nSetProgress 0\n" + SightNamed("'\\x0D'") + "EndImport\n"},
      {"CR before Ctrl-Z stays", "63AB\r\x1A\n",
       "BeginImport 5\nContinueImport\nSetProgress 0\n" + SightNamed("'\\x0D'") + "EndImport\n"},
      {"bytes above 127 pass unchanged", "63AB\xE4\xF6\xFC\xFF\n",
       "BeginImport 9\nContinueImport\nSetProgress 8\n" + SightNamed("'\\xE4\\xF6\\xFC\\xFF'") + "EndImport\n"},
  };
  for (const FramingCase& c : cases) {
    EXPECT_EQ(ImportBytes(c.bytes), c.expected) << c.name;
  }
}

TEST(ImportFraming, CancellationEndsTheImport) {
  struct CancelCase {
    std::int64_t stopAt;
    std::string expected;
  };
  const CancelCase cases[] = {
      {0, Log({"BeginImport 6", "ContinueImport", "EndImport"})},
      {1, "BeginImport 6\nContinueImport\nSetProgress 2\n" + kEmptySight + "ContinueImport\nEndImport\n"},
  };
  for (const CancelCase& c : cases) {
    RecordingSink sink;
    sink.stopAtContinue = c.stopAt;
    EXPECT_EQ(ImportBytes("63\n63\n", sink), c.expected) << "stop at call " << c.stopAt;
  }
}

// The code is the number in the first two characters, read as atoi reads
// it. A note that names a paired order shows on the next run start, so the
// log tells which codes reached the procedure-note handler.
TEST(ImportFraming, RecordCodes) {
  struct CodeCase {
    std::string prefix;
    bool handledAsNote;
  };
  const CodeCase cases[] = {
      {"AB", true},
      {" 6", true},
      {"\t6", true},
      {"+6", true},
      {"06", true},
      {"6A", true},
      {"13", true},
      {"00", true},
      {"+-", true},
      {"- ", true},
      {"0x", true},
      {"-1", false},
      {"64", false},
      {"99", false},
      {"12", false},
      {"62", false},
      {"-6", false},
      {"\xB6"
       "6",
       true},
  };
  for (const CodeCase& c : cases) {
    const std::string file = c.prefix + "xxLVProcess:BFFB\n61ABCDEF\n";
    const char* paired = c.handledAsNote ? "true" : "false";
    const std::string expected = Log(
        {"BeginImport 28", "ContinueImport", "SetProgress 18", "ContinueImport", "SetProgress 26", "SetRunName 'CDEF'",
         (std::string("SetPairedProcedureB ") + paired).c_str(), (std::string("SetPairedProcedureA ") + paired).c_str(),
         "BeginPoint", "SetPointName 'CDEF'", "SetPointValue 0", "EndImport"});
    EXPECT_EQ(ImportBytes(file), expected) << "prefix '" << c.prefix << "'";
  }
}

TEST(ImportFraming, OneCharacterLineHasCodeZero) {
  EXPECT_EQ(ImportBytes("6\n"), Log({"BeginImport 2", "ContinueImport", "SetProgress 1", "EndImport"}));
}

TEST(FileOpening, UnreadablePathsMakeNoCall) {
  TempFolder folder;
  const std::u16string missing = ToUtf16(folder.path() + "/missing.sdr");
  const std::u16string directory = ToUtf16(folder.path());
  std::u16string loneSurrogate = ToUtf16(folder.Write("a.sdr", "63\n"));
  loneSurrogate.back() = u'\xD800';
  EXPECT_EQ(ImportPath(missing), "");
  EXPECT_EQ(ImportPath(directory), "");
  EXPECT_EQ(ImportPath(loneSurrogate), "");
  EXPECT_EQ(ImportPath(u""), "");
  EXPECT_EQ(ImportPath(directory + u"/"), "");
}

// A path that is not valid UTF-16 names no file, not even one whose name
// holds the bytes a lax conversion of the bad code unit would give. (Windows
// takes UTF-16 names as they are, unpaired surrogates included.)
#if !defined(_WIN32)
TEST(FileOpening, InvalidUtf16OpensNothing) {
  TempFolder folder;
  const std::u16string base = ToUtf16(folder.path() + "/");
  struct InvalidCase {
    const char* name;
    std::u16string file;
    const char* laxBytes;  // the name a lax conversion would look for
  };
  const InvalidCase cases[] = {
      {"high surrogate at the end", u"a\xD800", "a\xED\xA0\x80"},
      {"high surrogate before a letter", u"\xD83Dx.sdr", "\xED\xA0\xBDx.sdr"},
      {"low surrogate alone", u"\xDC00.sdr", "\xED\xB0\x80.sdr"},
      {"pair in the wrong order", u"\xDCD0\xD83D.sdr", "\xED\xB3\x90\xED\xA0\xBD.sdr"},
      {"two high surrogates", u"\xD83D\xD83D.sdr", "\xED\xA0\xBD\xED\xA0\xBD.sdr"},
  };
  for (const InvalidCase& c : cases) {
    folder.Write(c.laxBytes, "63\n");
    EXPECT_EQ(ImportPath(base + c.file), "") << c.name;
  }
}

// Only a regular file is read. A FIFO without a writer would keep the host
// waiting in open, one with a writer or /dev/zero might never end, and a
// socket cannot be read as a file: each is a file that cannot be opened.
TEST(FileOpening, AnythingButARegularFileMakesNoCall) {
  TempFolder folder;
  const std::string fifo = folder.path() + "/fifo.sdr";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string fifoWithWriter = folder.path() + "/fifo-with-writer.sdr";
  ASSERT_EQ(mkfifo(fifoWithWriter.c_str(), 0600), 0);
  // Held open for reading and writing, with a line waiting in it.
  const int writer = open(fifoWithWriter.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "63\n", 3), 3);

  const std::string socketPath = folder.path() + "/socket.sdr";
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);

  for (const std::string& path :
       {fifo, fifoWithWriter, socketPath, std::string("/dev/zero"), std::string("/dev/null")}) {
    EXPECT_EQ(ImportPath(ToUtf16(path)), "") << path;
  }
  close(writer);
  close(listener);
}

// A sink that counts the process's open descriptors when the import begins.
class DescriptorCountingSink : public RecordingSink {
 public:
  std::size_t descriptorsAtBegin = 0;
  void BeginImport(std::int32_t totalLength) override {
    descriptorsAtBegin = OpenDescriptors();
    RecordingSink::BeginImport(totalLength);
  }

  static std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
  }
};

// The file is read whole and closed before the sink's first call, so a sink
// that throws or waits holds nothing open on the plug-in's behalf.
TEST(FileOpening, TheFileIsClosedBeforeTheFirstSinkCall) {
  TempFolder folder;
  const PluginPath path = ToPluginPath(ToUtf16(folder.Write("level.sdr", "63NMBM01\n")));
  PluginObject plugin(TheLibrary());
  DescriptorCountingSink sink;
  const std::size_t before = DescriptorCountingSink::OpenDescriptors();
  plugin->Import(path.c_str(), &sink);
  ASSERT_FALSE(sink.log.empty());
  EXPECT_EQ(sink.descriptorsAtBegin, before);
}
#endif

TEST(FileOpening, NonAsciiNamesOpenTheRightFile) {
  TempFolder folder;
  // Umlauts, CJK and a character outside the BMP (a surrogate pair in UTF-16).
  for (const char* name :
       {"H\xC3\xB6he \xC3\xA4\xC3\xBC\xC3\x9F.sdr", "\xE6\xB0\xB4\xE6\xBA\x96.sdr", "\xF0\x9F\x93\x90 run.sdr"}) {
    folder.Write("decoy.sdr", "63\n");
    const std::u16string path = ToUtf16(folder.Write(name, "A\n"));
    EXPECT_EQ(ImportPath(path), Log({"BeginImport 2", "ContinueImport", "SetProgress 1", "EndImport"})) << name;
  }
}

}  // namespace
