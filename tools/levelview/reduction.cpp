/*
 * Turns the sights of one run into set-ups and then into heights. Grouper reads the sights in
 * order and gathers their indices into drafts, warning about what does not fit. ReduceRun then
 * walks the drafts in the same order, carrying height, point name and distance along the run from
 * one set-up to the next. Drafts hold indices into the input, so each result lands at the index of
 * its sight. Once a set-up is not reduced, no later one gets heights.
 */
#include "tools/levelview/reduction.h"

#include <algorithm>
#include <string_view>

namespace Levelview {
namespace {

using Role = SightRole;

struct Label {
  Role role = Role::kOther;
  int number = 0;  // 1 or 2 for BS1, FS2, ...; 0 when unnumbered
};

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Matching is exact and case-sensitive once outer spaces are gone: "BS2" gives a back sight
// numbered 2, while "BS3", "BS 1" and "bs" fall through to kOther.
Label ClassifyLabel(std::string_view text) {
  text = TrimSpaces(text);
  struct Stem {
    std::string_view text;
    Role role;
  };
  static constexpr Stem kStems[] = {
      {"BS", Role::kBack}, {"FS", Role::kFore}, {"IS", Role::kIntermediate}, {"FIX", Role::kIntermediate}};
  for (const Stem& stem : kStems) {
    if (text.substr(0, stem.text.size()) != stem.text) continue;
    const std::string_view rest = text.substr(stem.text.size());
    if (rest.empty()) return {stem.role, 0};
    if (rest == "1" || rest == "2") return {stem.role, rest[0] - '0'};
  }
  return {};
}

const char* RoleName(Role role) {
  switch (role) {
    case Role::kBack:
      return "back sight";
    case Role::kFore:
      return "fore sight";
    default:
      return "intermediate sight";
  }
}

// A set-up as its sights are gathered, before its heights are known.
struct SetupDraft {
  // Set by the label that opens the set-up, numbered or not; later back and fore labels are held
  // to it.
  bool paired = false;
  std::vector<std::size_t> backs;  // indices into RunInput::sights
  std::vector<std::size_t> fores;
  std::vector<std::size_t> middles;
  std::string order;  // 'B' and 'F' in reading order
  bool fits = true;
};

// At most one draft is open at a time. A draft that closes with fits still true has a reading for
// every back and fore sight: one of each when unnumbered, two of each when paired. ReduceRun
// dereferences readings and means on the strength of this.
class Grouper {
 public:
  explicit Grouper(const RunInput& run, RunReduction& result) : run_(run), result_(result) {}

  std::vector<SetupDraft> Group() {
    for (std::size_t i = 0; i < run_.sights.size(); ++i) Add(i);
    if (open_) {
      const SetupDraft& draft = *open_;
      Misfit(Sight(FirstOf(draft)).line,
             draft.paired ? "set-up begun here is incomplete: " + std::to_string(draft.backs.size()) + " back and " +
                                std::to_string(draft.fores.size()) + " fore readings"
                          : std::string("set-up begun here has no fore sight"));
      Close();
    }
    return std::move(drafts_);
  }

 private:
  const SightInput& Sight(std::size_t index) const { return run_.sights[index]; }

  // Needs at least one back or fore sight, which Add ensures by listing the opening sight straight
  // away. A paired set-up may start with its fore sight, so both lists count.
  static std::size_t FirstOf(const SetupDraft& draft) {
    std::size_t first = draft.backs.empty() ? draft.fores.front() : draft.backs.front();
    if (!draft.fores.empty()) first = std::min(first, draft.fores.front());
    return first;
  }

  void Warn(std::int32_t line, std::string text) { result_.warnings.push_back({line, std::move(text)}); }

  // The open set-up does not fit the rules: it will not be reduced.
  void Misfit(std::int32_t line, std::string text) {
    open_->fits = false;
    Warn(line, std::move(text) + "; the set-up is not reduced");
  }

  void Add(std::size_t index) {
    const SightInput& sight = Sight(index);
    const Label label = ClassifyLabel(sight.label);
    result_.sights[index].role = label.role;
    switch (label.role) {
      case Role::kOther:
        Warn(sight.line, "label '" + std::string(TrimSpaces(sight.label)) +
                             "' is not a back, fore, intermediate or fixed sight: no height");
        return;
      case Role::kIntermediate:
        if (!open_) {
          Warn(sight.line, "intermediate sight on " + sight.name + " with no back sight before it: no height");
          return;
        }
        // Kept despite the missing reading: it still belongs to the set-up and can get its
        // distance along the run.
        if (!sight.reading) Warn(sight.line, "intermediate sight on " + sight.name + " has no reading: no height");
        open_->middles.push_back(index);
        return;
      case Role::kBack:
      case Role::kFore:
        break;
    }
    const bool back = label.role == Role::kBack;
    if (!open_) {
      // A numbered fore sight may open a paired set-up, as in FS1 BS1 BS2 FS2; an unnumbered one
      // needs a back sight first.
      if (!back && label.number == 0) {
        Warn(sight.line, "fore sight on " + sight.name + " with no back sight before it: no height");
        return;
      }
      drafts_.emplace_back();
      open_ = &drafts_.back();
      open_->paired = label.number != 0;
    }
    SetupDraft& draft = *open_;
    const std::string begun = " in the set-up begun at line " + std::to_string(Sight(FirstOrSelf(index)).line);
    std::vector<std::size_t>& same = back ? draft.backs : draft.fores;
    if (!same.empty() && Sight(same.front()).name != sight.name) {
      Misfit(sight.line, std::string(RoleName(label.role)) + " on " + sight.name + ", but the set-up's " +
                             (back ? "back" : "fore") + " point is " + Sight(same.front()).name);
    }
    same.push_back(index);
    draft.order += back ? 'B' : 'F';
    if (!sight.reading) Misfit(sight.line, std::string(RoleName(label.role)) + " on " + sight.name + " has no reading");
    // Unlike a missing reading, this leaves fits alone: the heights need only the readings.
    if (!sight.distance) {
      Warn(sight.line, std::string(RoleName(label.role)) + " on " + sight.name +
                           " has no distance: the set-up's distances are unknown");
    }
    if (draft.paired) {
      // The number must match the count of its kind so far: a BS1 that follows another BS1 is
      // reading 2 and does not fit. A third reading gets its own warning below.
      if (label.number == 0) {
        Misfit(sight.line,
               "unnumbered label " + std::string(TrimSpaces(sight.label)) + begun + " with numbered labels");
      } else if (same.size() <= 2 && label.number != static_cast<int>(same.size())) {
        Misfit(sight.line, std::string(TrimSpaces(sight.label)) + " is reading " + std::to_string(same.size()) +
                               " of its kind" + begun);
      }
      if (same.size() == 3) Misfit(sight.line, std::string("third ") + (back ? "back" : "fore") + " reading" + begun);
      // Both kinds need two readings before closing, so BFFB, BBFF and BFBF end at their fourth
      // sight, while a third reading of one kind leaves the set-up open until the other kind has
      // two.
      if (draft.backs.size() >= 2 && draft.fores.size() >= 2) {
        if (draft.order == "FBFB") Misfit(sight.line, "readings in the order FBFB" + begun);
        Close();
      }
      return;
    }
    if (label.number != 0) {
      Misfit(sight.line, "numbered label " + std::string(TrimSpaces(sight.label)) + begun + " with unnumbered labels");
    } else if (back && draft.backs.size() == 2) {
      Misfit(sight.line, "second back sight" + begun);
    }
    if (!back) Close();
  }

  // The first sight of the open set-up, or `index` when it opens one.
  std::size_t FirstOrSelf(std::size_t index) const {
    if (open_->backs.empty() && open_->fores.empty()) return index;
    return FirstOf(*open_);
  }

  void Close() { open_ = nullptr; }

  // Only the last draft is ever open, and a new one is added only when none
  // is, so open_ never outlives a reallocation of drafts_.

  const RunInput& run_;
  RunReduction& result_;
  std::vector<SetupDraft> drafts_;
  SetupDraft* open_ = nullptr;
};

// Any missing reading voids the mean instead of averaging the rest, so a result covers every sight
// listed; 1.500 and 1.502 give 1.501. MeanDistance follows the same rule.
std::optional<double> MeanReading(const RunInput& run, const std::vector<std::size_t>& sights) {
  if (sights.empty()) return std::nullopt;
  double sum = 0;
  for (std::size_t i : sights) {
    if (!run.sights[i].reading) return std::nullopt;
    sum += *run.sights[i].reading;
  }
  return sum / static_cast<double>(sights.size());
}

std::optional<double> MeanDistance(const RunInput& run, const std::vector<std::size_t>& sights) {
  if (sights.empty()) return std::nullopt;
  double sum = 0;
  for (std::size_t i : sights) {
    if (!run.sights[i].distance) return std::nullopt;
    sum += *run.sights[i].distance;
  }
  return sum / static_cast<double>(sights.size());
}

}  // namespace

const char* ProcedureName(Procedure procedure) {
  switch (procedure) {
    case Procedure::kSingle:
      return "single";
    case Procedure::kPaired:
      return "paired";
    case Procedure::kMixed:
      return "mixed";
    case Procedure::kNone:
      break;
  }
  return "none";
}

RunReduction ReduceRun(const RunInput& run) {
  RunReduction result;
  result.sights.resize(run.sights.size());
  result.startHeightAssumed = !run.startHeight;
  result.startHeight = run.startHeight.value_or(0.0);

  std::vector<SetupDraft> drafts = Grouper(run, result).Group();

  std::string chainName = run.startName;
  // Holds a value even when the start height is missing; the heights are then relative to an
  // assumed 0.
  std::optional<double> chainHeight = result.startHeight;
  std::optional<double> along = 0.0;
  bool anyPaired = false;
  bool anySingle = false;
  bool allReduced = !drafts.empty();
  for (std::size_t s = 0; s < drafts.size(); ++s) {
    const SetupDraft& draft = drafts[s];
    (draft.paired ? anyPaired : anySingle) = true;
    SetupResult setup;
    setup.paired = draft.paired;
    std::vector<std::size_t> all = draft.backs;
    all.insert(all.end(), draft.fores.begin(), draft.fores.end());
    all.insert(all.end(), draft.middles.begin(), draft.middles.end());
    std::sort(all.begin(), all.end());
    setup.firstLine = run.sights[all.front()].line;
    setup.lastLine = run.sights[all.back()].line;
    if (!draft.backs.empty()) setup.backName = run.sights[draft.backs.front()].name;
    if (!draft.fores.empty()) setup.foreName = run.sights[draft.fores.front()].name;
    for (std::size_t i : all) result.sights[i].setup = s;

    if (draft.fits) {
      setup.meanBack = MeanReading(run, draft.backs);
      setup.meanFore = MeanReading(run, draft.fores);
      setup.backDistance = MeanDistance(run, draft.backs);
      setup.foreDistance = MeanDistance(run, draft.fores);
      if (setup.backDistance && setup.foreDistance) setup.imbalance = *setup.backDistance - *setup.foreDistance;
      if (draft.paired) {
        const auto reading = [&](std::size_t i) { return *run.sights[i].reading; };
        // Pairs go by number, since a fitting set-up has its readings numbered in order. Backs
        // 1.500 and 1.501 with fores 1.200 and 1.202 give differences of 0.300 and 0.299, a spread
        // of 1.0 mm.
        const double first = reading(draft.backs[0]) - reading(draft.fores[0]);
        const double second = reading(draft.backs[1]) - reading(draft.fores[1]);
        setup.pairSpreadMm = (first - second) * 1000.0;
      }
      // An empty chain name, as for a run start without one, is accepted without comparison. Once
      // the height is lost the check is skipped, so a broken chain is reported only once.
      if (chainHeight && !chainName.empty() && setup.backName != chainName) {
        result.warnings.push_back({run.sights[draft.backs.front()].line, "back sight on " + setup.backName +
                                                                             ", but the run's last point is " +
                                                                             chainName + ": no heights from here on"});
        chainHeight.reset();
      }
      if (chainHeight) {
        setup.reduced = true;
        setup.backHeight = chainHeight;
        // From a height of 100.000, a back reading of 1.500 puts the line of sight at 101.500, and
        // a fore reading of 0.500 then gives 101.000.
        setup.collimation = *chainHeight + *setup.meanBack;
        setup.foreHeight = *setup.collimation - *setup.meanFore;
      }
    }
    // Empty unless this set-up was reduced, which is what stops heights for the rest of the run.
    chainHeight = setup.foreHeight;
    chainName = setup.foreName;
    allReduced = allReduced && setup.reduced;

    // Rests on distances alone, so it carries on past a point name mismatch, but is lost for good
    // at the first set-up that does not fit or lacks a distance.
    const std::optional<double> instrument =
        along && setup.backDistance ? std::optional<double>(*along + *setup.backDistance) : std::nullopt;
    for (std::size_t i : draft.backs) {
      result.sights[i].height = setup.backHeight;
      result.sights[i].alongRun = along;
    }
    const bool last = s + 1 == drafts.size();
    const std::optional<double> foreAlong =
        instrument && setup.foreDistance ? std::optional<double>(*instrument + *setup.foreDistance) : std::nullopt;
    for (std::size_t i : draft.fores) {
      result.sights[i].height = setup.foreHeight;
      result.sights[i].alongRun = foreAlong;
      result.sights[i].changePoint = !last;
    }
    for (std::size_t i : draft.middles) {
      const SightInput& sight = run.sights[i];
      // An intermediate sight uses the set-up's collimation but never feeds the chain, so a bad
      // one affects no other point.
      if (setup.collimation && sight.reading) result.sights[i].height = *setup.collimation - *sight.reading;
      if (instrument && sight.distance) result.sights[i].alongRun = *instrument + *sight.distance;
    }
    along = foreAlong;
    result.setups.push_back(std::move(setup));
  }

  if (anyPaired && anySingle) {
    result.procedure = Procedure::kMixed;
  } else if (anyPaired || anySingle) {
    // The flag can be compared only when all set-ups follow one procedure; a mixed run leaves
    // flagDisagrees as it was.
    result.procedure = anyPaired ? Procedure::kPaired : Procedure::kSingle;
    result.flagDisagrees = anyPaired != run.pairedFlag;
  }
  result.complete = allReduced;
  // Warnings arise out of line order: the chain is checked after grouping, and an incomplete last
  // set-up is reported at its first line. A stable sort keeps those of one line in the order they
  // were raised.
  std::stable_sort(result.warnings.begin(), result.warnings.end(),
                   [](const ReductionWarning& a, const ReductionWarning& b) { return a.line < b.line; });
  return result;
}

}  // namespace Levelview
