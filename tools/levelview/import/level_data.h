// The records levelview makes of one import, in file order. The sink turns
// the plug-in's calls into these records and hands them to a
// RecordReceiver (record_receiver.h); texts are already UTF-8.
#ifndef TOLVAREN_TOOLS_LEVELVIEW_LEVEL_DATA_H
#define TOLVAREN_TOOLS_LEVELVIEW_LEVEL_DATA_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/levelview/output/value_text.h"

namespace Levelview {

struct ReducedRun;       // levelling/reduced_run.h
struct KnownPointCheck;  // levelling/run_checks.h

// The file as the import begins.
struct FileHeading {
  std::string path;         // as given on the command line ("-" for standard input)
  std::int32_t length = 0;  // the length the plug-in reported
};

// A run, sent before its first point. Run 0 holds points that come before
// the first run start; it has no name and no flags.
struct RunHeading {
  std::size_t number = 0;
  std::optional<std::string> name;  // trailing spaces trimmed
  std::optional<bool> pairedA;
  std::optional<bool> pairedB;
};

// A short text of a record (a point name, a label), kept inside the record
// up to kInline bytes: the queue and the heights stage copy every point, and
// copying such a text copies a few bytes, with no call into the string
// library. A longer text lives in a buffer of its own. The record crosses
// from the importing thread's core to the writing thread's, so its size
// counts: the buffer is held by one pointer, not by a string.
class RecordText {
 public:
  static constexpr std::size_t kInline = 24;

  RecordText() = default;
  RecordText(const RecordText& other) { *this = other; }
  RecordText(RecordText&& other) noexcept { *this = std::move(other); }
  ~RecordText() = default;
  RecordText& operator=(const RecordText& other) {
    if (other.size_ <= kInline) {
      std::memcpy(inline_, other.inline_, kInline);
      size_ = other.size_;
    } else if (this != &other) {
      Assign(other.View());
    }
    return *this;
  }
  RecordText& operator=(RecordText&& other) noexcept {
    if (this == &other) return *this;
    std::memcpy(inline_, other.inline_, kInline);
    size_ = other.size_;
    capacity_ = other.capacity_;
    long_ = std::move(other.long_);
    other.size_ = 0;
    other.capacity_ = 0;
    return *this;
  }
  RecordText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }

  void Assign(std::string_view text) {
    if (text.size() <= kInline) {
      if (!text.empty()) std::memcpy(inline_, text.data(), text.size());
    } else {
      if (text.size() > capacity_) {
        long_.reset(new char[text.size()]);
        capacity_ = static_cast<std::uint32_t>(text.size());
      }
      std::memcpy(long_.get(), text.data(), text.size());
    }
    size_ = static_cast<std::uint32_t>(text.size());
  }
  void Clear() { size_ = 0; }

  std::string_view View() const { return {data(), size_}; }
  operator std::string_view() const { return View(); }  // NOLINT(google-explicit-constructor)
  const char* data() const { return size_ <= kInline ? inline_ : long_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const char* begin() const { return data(); }
  const char* end() const { return data() + size_; }

 private:
  char inline_[kInline] = {};
  // A text comes from one line of a file, which the plug-in counts in 32 bits.
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;    // of long_
  std::unique_ptr<char[]> long_;  // the text when it is longer than kInline
};

// A committed point. Every field the plug-in did not send stays empty.
struct PointRecord {
  std::size_t run = 0;  // RunHeading::number of its run
  // The file line being handled when the point was begun (counted from 1,
  // from the plug-in's one progress report per line).
  std::int32_t line = 0;
  RecordText name;  // trailing spaces trimmed
  std::optional<std::int32_t> block;
  std::optional<double> value;   // a run's starting point: its height, metres
  std::optional<double> valueA;  // the staff reading, metres
  std::optional<double> valueB;  // the sight distance, metres
  // The sight's value field A or B is blank or no plain decimal number
  // (line_checks.h): what the plug-in read from it is no reading or distance.
  bool valueAUnreadable = false;
  bool valueBUnreadable = false;
  // A sight's label as the file gives it (columns 29 to 44), spaces around
  // it removed; the plug-in sends only the kind it makes of it.
  RecordText label;
  std::optional<std::int32_t> kind;  // a SightKind value as sent
  std::optional<std::int32_t> backSightLine;
  std::optional<std::int32_t> foreSightLine;
  // The point's height from the levelling reduction (heights_stage.h),
  // metres; none where it cannot be reduced or no stage reduced the run.
  std::optional<double> height;
  // Its adjusted height when the network is adjusted (--adjust), metres.
  std::optional<double> adjustedHeight;
  // On the last fore reading of a known point that the run passes or closes
  // on: its misclosure and verdict, set by the heights stage; null
  // otherwise. It lives in the RunSummary::levelling of the run's RunEnds,
  // which keeps it: a receiver that keeps that summary until the RunEnds
  // has been passed on (as the record queue does) may keep the point.
  const KnownPointCheck* knownPoint = nullptr;

  // A sight carries sight values, a block number or a kind; a run's starting
  // point carries none of them.
  bool IsSight() const { return block || valueA || valueB || kind; }
};

// Sent after a run's last point, when the next run begins or the import
// ends. A stage that works per run adds what it learnt here.
struct RunSummary {
  std::size_t number = 0;
  std::size_t points = 0;
  std::size_t dropped = 0;  // points begun but never committed
  // The import was cancelled (Ctrl-C) before the run's end: its last set-up
  // may be cut short.
  bool cancelled = false;
  // The run reduced, with its checks, when a heights stage reduced it;
  // null otherwise (run 0 is never reduced). Shared, so that a receiver
  // may keep it beyond the call, on another thread: it holds its own texts
  // and is never changed once sent.
  std::shared_ptr<const ReducedRun> levelling;
};

// Something in the file that a person would read differently from how the
// plug-in read it.
struct WarningRecord {
  std::int32_t line = 0;  // counted from 1; 0: the file as a whole
  std::string message;
};

// A job record (code 10) or note record (code 13) of the file: what it says
// about the survey (job name, operator, instrument, procedure, remarks).
struct FileNote {
  std::int32_t line = 0;
  bool job = false;  // a job record, else a note
  std::string text;  // UTF-8, spaces around it removed
};

// Sent once when the import has ended.
struct FileSummary {
  std::int32_t lines = 0;  // lines the plug-in handled
  std::size_t runs = 0;    // named runs only
  std::size_t points = 0;  // all committed points, those before the first run included
  std::size_t pointsBeforeFirstRun = 0;
  std::size_t dropped = 0;
  std::size_t warnings = 0;
  bool cancelled = false;
  // The file's job and note records read, the first RawLines::kMostNotes,
  // and how many more there were.
  std::vector<FileNote> notes = {};
  std::size_t notesLeftOut = 0;
};

}  // namespace Levelview

#endif
