#include "levelling/reduction.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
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

// BS, FS, IS or FIX, each also with 1 or 2; spaces around are ignored.
Label ClassifyLabel(std::string_view text) {
  // The common labels, given without spaces around them.
  if (text.size() == 2 && text[1] == 'S') {
    switch (text[0]) {
      case 'B':
        return {Role::kBack, 0};
      case 'F':
        return {Role::kFore, 0};
      case 'I':
        return {Role::kIntermediate, 0};
      default:
        return {};
    }
  }
  text = TrimSpaces(text);
  Role role = Role::kOther;
  std::size_t stem = 2;
  if (text.size() >= 2 && text[1] == 'S' && (text[0] == 'B' || text[0] == 'F' || text[0] == 'I')) {
    role = text[0] == 'B' ? Role::kBack : (text[0] == 'F' ? Role::kFore : Role::kIntermediate);
  } else if (text.size() >= 3 && text[0] == 'F' && text[1] == 'I' && text[2] == 'X') {
    role = Role::kIntermediate;
    stem = 3;
  } else {
    return {};
  }
  if (text.size() == stem) return {role, 0};
  if (text.size() == stem + 1 && (text[stem] == '1' || text[stem] == '2')) return {role, text[stem] - '0'};
  return {};
}

// Whether two point names are the same. Names are a few bytes long, and
// comparing them here costs less than a call of the library's memcmp,
// which a string_view comparison makes; this runs for nearly every sight.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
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

constexpr double kNanometresPerMetre = 1e9;

// A sight's reading and distance in whole nanometres; none where the file
// gives none or ToNanometres does not take the value.
struct ExactSight {
  std::optional<Nanometres> reading;
  std::optional<Nanometres> distance;
};

std::optional<Nanometres> Exact(const std::optional<double>& metres) {
  return metres ? ToNanometres(*metres) : std::nullopt;
}

// A sum of readings or distances; its mean is none when a value is missing.
struct Sum {
  Nanometres total = 0;
  bool missing = false;
  void Add(const std::optional<Nanometres>& value) {
    missing = missing || !value;
    if (value) total += *value;
  }
  // A set-up holds one or two readings of each kind (a third is a misfit);
  // half an odd number of nanometres, from readings of nine decimals, is
  // rounded half away from zero.
  std::optional<Nanometres> Mean(std::size_t count) const {
    if (missing || count == 0) return std::nullopt;
    if (count == 1) return total;
    if (count == 2) return total >= 0 ? (total + 1) / 2 : (total - 1) / 2;
    return static_cast<Nanometres>(std::llround(static_cast<double>(total) / static_cast<double>(count)));
  }
};

// A reading that is no finite number, or a distance that is none or below
// zero, is a damaged value: the reduction takes it as missing.
std::optional<Nanometres> ExactDistance(const std::optional<double>& metres) {
  const std::optional<Nanometres> length = Exact(metres);
  return length && *length >= 0 ? length : std::nullopt;
}

// A value as a message gives it: the shortest text that reads back as it,
// or NaN, Infinity or -Infinity.
std::string ValueText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return {text, result.ptr};
}

// What a message says of a missing value, `given` by the file or not:
// " has no reading", " has a damaged distance, -50.2 (below zero)".
std::string Lacks(const std::optional<double>& given, const char* what) {
  if (!given) return std::string(" has no ") + what;
  const char* why = !std::isfinite(*given) ? "not a finite number" : *given < 0 ? "below zero" : "1000 km or more";
  return std::string(" has a damaged ") + what + ", " + ValueText(*given) + " (" + why + ")";
}

std::optional<double> Metres(const std::optional<Nanometres>& length) {
  return length ? std::optional<double>(ToMetres(*length)) : std::nullopt;
}

// A set-up as its sights are gathered, before its heights are known. Its
// sights stand together in the run: those from `first` to `last` whose label
// gives them a role (a sight without one between them is no part of it).
// Nothing is allocated per set-up: a long file has many.
struct SetupDraft {
  // Given, not defaulted, as SetupResult's (reduction.h).
  SetupDraft() {}  // NOLINT(modernize-use-equals-default)

  bool paired = false;
  std::size_t first = 0;  // indices into RunInput::sights
  std::size_t last = 0;
  std::size_t backs = 0;     // back readings
  std::size_t fores = 0;     // fore readings
  std::size_t back[2] = {};  // the first two back readings
  std::size_t fore[2] = {};  // the first two fore readings
  char order[4] = {};        // 'B' and 'F' of the first four readings, in reading order
  bool fits = true;
  // The back and fore readings and distances, summed in file order as
  // they are gathered.
  Sum backReadings, foreReadings, backDistances, foreDistances;

  void AddToOrder(bool isBack) {
    const std::size_t readings = backs + fores;  // this one counted
    if (readings <= sizeof order) order[readings - 1] = isBack ? 'B' : 'F';
  }
  // Exactly four readings, in the order `four`.
  bool OrderIs(const char (&four)[5]) const {
    return backs + fores == sizeof order && std::memcmp(order, four, sizeof order) == 0;
  }
};

class Grouper {
 public:
  Grouper(const RunInput& run, const std::vector<ExactSight>& exact, RunReduction& result)
      : run_(run), exact_(exact), result_(result) {}

  std::vector<SetupDraft> Group(bool cutShort) {
    for (std::size_t i = 0; i < run_.sights.size(); ++i) Add(i);
    if (open_ && cutShort) {
      open_->fits = false;
      Close();
    }
    if (open_) {
      const SetupDraft& draft = *open_;
      Misfit(Sight(FirstOf(draft)).line, draft.paired
                                             ? "set-up begun here is incomplete: " + std::to_string(draft.backs) +
                                                   " back and " + std::to_string(draft.fores) + " fore readings"
                                             : std::string("set-up begun here has no fore sight"));
      Close();
    }
    return std::move(drafts_);
  }

 private:
  const SightInput& Sight(std::size_t index) const { return run_.sights[index]; }

  static std::size_t FirstOf(const SetupDraft& draft) { return draft.first; }

  void Warn(std::int32_t line, std::string text) { result_.warnings.push_back({line, std::move(text)}); }

  // The open set-up does not fit the rules: it will not be reduced.
  void Misfit(std::int32_t line, std::string text) {
    open_->fits = false;
    Warn(line, std::move(text) + "; the set-up is not reduced");
  }

  // The same with the text made by `text()`: out of the way of the common
  // path, where no warning is made.
  template <typename Text>
  [[gnu::cold, gnu::noinline]] void WarnWith(std::int32_t line, const Text& text) {
    Warn(line, text());
  }
  template <typename Text>
  [[gnu::cold, gnu::noinline]] void MisfitWith(std::int32_t line, const Text& text) {
    Misfit(line, text());
  }

  void Add(std::size_t index) {
    const SightInput& sight = Sight(index);
    const ExactSight& exact = exact_[index];
    const Label label = ClassifyLabel(sight.label);
    result_.sights[index].role = label.role;
    switch (label.role) {
      case Role::kOther:
        if (TrimSpaces(sight.label).empty()) {
          WarnWith(sight.line, [&] { return "sight on " + std::string(sight.name) + " has no label: no height"; });
        } else {
          WarnWith(sight.line, [&] {
            return "label '" + std::string(TrimSpaces(sight.label)) +
                   "' is not a back, fore, intermediate or fixed sight: no height";
          });
        }
        return;
      case Role::kIntermediate:
        if (!open_) {
          WarnWith(sight.line, [&] {
            return "intermediate sight on " + std::string(sight.name) + " with no back sight before it: no height";
          });
          return;
        }
        if (!exact.reading)
          WarnWith(sight.line, [&] {
            return "intermediate sight on " + std::string(sight.name) + Lacks(sight.reading, "reading") + ": no height";
          });
        if (!exact.distance && sight.distance)
          WarnWith(sight.line, [&] {
            return "intermediate sight on " + std::string(sight.name) + Lacks(sight.distance, "distance") +
                   ": it has no place along the run";
          });
        open_->last = index;
        return;
      case Role::kBack:
      case Role::kFore:
        break;
    }
    const bool back = label.role == Role::kBack;
    if (!open_) {
      if (!back && label.number == 0) {
        WarnWith(sight.line, [&] {
          return "fore sight on " + std::string(sight.name) + " with no back sight before it: no height";
        });
        return;
      }
      drafts_.emplace_back();
      open_ = &drafts_.back();
      open_->paired = label.number != 0;
      open_->first = index;
    }
    SetupDraft& draft = *open_;
    // Made only for a message: most sights need none.
    const auto begun = [&] { return " in the set-up begun at line " + std::to_string(Sight(FirstOf(draft)).line); };
    std::size_t& count = back ? draft.backs : draft.fores;
    std::size_t* const same = back ? draft.back : draft.fore;
    if (count > 0 && !SameName(Sight(same[0]).name, sight.name)) {
      MisfitWith(sight.line, [&] {
        return std::string(RoleName(label.role)) + " on " + std::string(sight.name) + ", but the set-up's " +
               (back ? "back" : "fore") + " point is " + std::string(Sight(same[0]).name);
      });
    }
    if (count < 2) same[count] = index;
    ++count;
    draft.last = index;
    draft.AddToOrder(back);
    (back ? draft.backReadings : draft.foreReadings).Add(exact.reading);
    (back ? draft.backDistances : draft.foreDistances).Add(exact.distance);
    if (!exact.reading)
      MisfitWith(sight.line, [&] {
        return std::string(RoleName(label.role)) + " on " + std::string(sight.name) + Lacks(sight.reading, "reading");
      });
    if (!exact.distance) {
      WarnWith(sight.line, [&] {
        return std::string(RoleName(label.role)) + " on " + std::string(sight.name) +
               Lacks(sight.distance, "distance") + ": the set-up's distances are unknown";
      });
    }
    if (draft.paired) {
      if (label.number == 0) {
        MisfitWith(sight.line, [&] {
          return "unnumbered label " + std::string(TrimSpaces(sight.label)) + begun() + " with numbered labels";
        });
      } else if (count <= 2 && label.number != static_cast<int>(count)) {
        MisfitWith(sight.line, [&] {
          return std::string(TrimSpaces(sight.label)) + " is reading " + std::to_string(count) + " of its kind" +
                 begun();
        });
      }
      if (count == 3)
        MisfitWith(sight.line, [&] { return std::string("third ") + (back ? "back" : "fore") + " reading" + begun(); });
      if (draft.backs >= 2 && draft.fores >= 2) {
        if (draft.OrderIs("FBFB")) MisfitWith(sight.line, [&] { return "readings in the order FBFB" + begun(); });
        Close();
      }
      return;
    }
    if (label.number != 0) {
      MisfitWith(sight.line, [&] {
        return "numbered label " + std::string(TrimSpaces(sight.label)) + begun() + " with unnumbered labels";
      });
    } else if (back && draft.backs == 2) {
      MisfitWith(sight.line, [&] { return "second back sight" + begun(); });
    }
    if (!back) Close();
  }

  void Close() { open_ = nullptr; }

  const RunInput& run_;
  const std::vector<ExactSight>& exact_;
  RunReduction& result_;
  std::vector<SetupDraft> drafts_;
  // The set-up being gathered. Only the last draft is ever open, and a new
  // one is added only when none is, so it never outlives a reallocation.
  SetupDraft* open_ = nullptr;
};

// Calls `visit(index)` for each sight of the set-up, in file order.
template <typename Visit>
void ForEachSight(const SetupDraft& draft, const RunReduction& result, Visit visit) {
  for (std::size_t i = draft.first; i <= draft.last; ++i) {
    if (result.sights[i].role != SightRole::kOther) visit(i);
  }
}

// Fills in a set-up's lines, points, means and pair spread; its heights come
// from the chain of set-ups before it.
void Measure(const RunInput& run, const std::vector<ExactSight>& exact, const SetupDraft& draft, SetupResult& setup) {
  setup.paired = draft.paired;
  setup.firstLine = run.sights[draft.first].line;
  setup.lastLine = run.sights[draft.last].line;
  if (draft.backs > 0) setup.backName = run.sights[draft.back[0]].name;
  if (draft.fores > 0) setup.foreName = run.sights[draft.fore[0]].name;
  if (!draft.fits) return;
  setup.exactMeanBack = draft.backReadings.Mean(draft.backs);
  setup.exactMeanFore = draft.foreReadings.Mean(draft.fores);
  setup.exactBackDistance = draft.backDistances.Mean(draft.backs);
  setup.exactForeDistance = draft.foreDistances.Mean(draft.fores);
  setup.meanBack = Metres(setup.exactMeanBack);
  setup.meanFore = Metres(setup.exactMeanFore);
  setup.backDistance = Metres(setup.exactBackDistance);
  setup.foreDistance = Metres(setup.exactForeDistance);
  if (setup.exactBackDistance && setup.exactForeDistance) {
    setup.imbalance = ToMetres(*setup.exactBackDistance - *setup.exactForeDistance);
  }
  if (draft.paired) {
    const auto reading = [&](std::size_t i) { return *exact[i].reading; };
    const Nanometres first = reading(draft.back[0]) - reading(draft.fore[0]);
    const Nanometres second = reading(draft.back[1]) - reading(draft.fore[1]);
    setup.pairSpreadMm = ToMetres(first - second) * 1000.0;
  }
}

// Gives the set-up's sights their set-up `number`, heights and places along
// the run, the back point standing at `along`; returns the fore point's place.
std::optional<double> PlaceSights(const std::vector<ExactSight>& exact, const SetupDraft& draft,
                                  const SetupResult& setup, const std::optional<Nanometres>& collimation,
                                  std::size_t number, std::optional<double> along, bool lastSetup,
                                  RunReduction& result) {
  const auto plus = [](const std::optional<double>& a, const std::optional<double>& b) {
    return a && b ? std::optional<double>(*a + *b) : std::nullopt;
  };
  const std::optional<double> instrument = plus(along, setup.backDistance);
  const std::optional<double> foreAlong = plus(instrument, setup.foreDistance);
  ForEachSight(draft, result, [&](std::size_t i) {
    SightResult& sight = result.sights[i];
    sight.setup.emplace(number);
    switch (sight.role) {
      case SightRole::kBack:
        sight.height = setup.backHeight;
        sight.alongRun = along;
        break;
      case SightRole::kFore:
        sight.height = setup.foreHeight;
        sight.alongRun = foreAlong;
        sight.changePoint = !lastSetup;
        break;
      default: {
        if (collimation && exact[i].reading) sight.height.emplace(ToMetres(*collimation - *exact[i].reading));
        sight.alongRun = plus(instrument, Metres(exact[i].distance));
      }
    }
  });
  return foreAlong;
}

}  // namespace

std::optional<Nanometres> ToNanometres(double metres) {
  // Below 10^6 m the product is below 2^53, and a decimal of up to nine
  // places lies within far less than half a nanometre of its double.
  if (!(std::fabs(metres) < kMostMetres)) return std::nullopt;
  return static_cast<Nanometres>(std::llround(metres * kNanometresPerMetre));
}

double ToMetres(Nanometres length) { return static_cast<double>(length) / kNanometresPerMetre; }

std::string_view StartPointOf(const RunInput& run) {
  if (!run.startName.empty()) return run.startName;
  for (const SightInput& sight : run.sights) {
    if (ClassifyLabel(sight.label).role == Role::kBack) return sight.name;
  }
  return {};
}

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

RunReduction ReduceRun(const RunInput& run, bool cutShort) {
  RunReduction result;
  result.sights.resize(run.sights.size());
  const std::optional<Nanometres> start = Exact(run.startHeight);
  result.startHeightAssumed = !start;
  result.exactStartHeight = start.value_or(0);
  result.startHeight = ToMetres(result.exactStartHeight);
  std::vector<ExactSight> exact(run.sights.size());
  for (std::size_t i = 0; i < run.sights.size(); ++i) {
    exact[i].reading = Exact(run.sights[i].reading);
    exact[i].distance = ExactDistance(run.sights[i].distance);
  }
  const std::vector<SetupDraft> drafts = Grouper(run, exact, result).Group(cutShort);

  // The chain of heights: the point the next set-up starts from.
  std::string_view chainName = run.startName;
  // Its height, when known, as a flag and a value: see Put.
  bool chainKnown = true;
  Nanometres chainHeight = result.exactStartHeight;
  std::optional<double> along = 0.0;
  bool anyPaired = false;
  bool anySingle = false;
  result.complete = !drafts.empty();
  result.setups.reserve(drafts.size());
  for (std::size_t s = 0; s < drafts.size(); ++s) {
    const SetupDraft& draft = drafts[s];
    (draft.paired ? anyPaired : anySingle) = true;
    SetupResult& setup = result.setups.emplace_back();
    Measure(run, exact, draft, setup);
    if (draft.fits && chainKnown && !chainName.empty() && !SameName(setup.backName, chainName)) {
      result.warnings.push_back({run.sights[draft.back[0]].line,
                                 "back sight on " + std::string(setup.backName) + ", but the run's last point is " +
                                     std::string(chainName) + ": no heights from here on"});
      chainKnown = false;
    }
    std::optional<Nanometres> collimation;
    if (draft.fits && chainKnown) {
      setup.reduced = true;
      collimation = chainHeight + *setup.exactMeanBack;
      setup.exactForeHeight = *collimation - *setup.exactMeanFore;
      setup.backHeight.emplace(ToMetres(chainHeight));
      setup.collimation.emplace(ToMetres(*collimation));
      setup.foreHeight.emplace(ToMetres(*setup.exactForeHeight));
    }
    chainKnown = setup.exactForeHeight.has_value();
    if (chainKnown) chainHeight = *setup.exactForeHeight;
    chainName = setup.foreName;
    result.complete = result.complete && setup.reduced;
    along = PlaceSights(exact, draft, setup, collimation, s, along, s + 1 == drafts.size(), result);
  }

  if (anyPaired && anySingle) {
    result.procedure = Procedure::kMixed;
  } else if (anyPaired || anySingle) {
    result.procedure = anyPaired ? Procedure::kPaired : Procedure::kSingle;
    result.flagDisagrees = anyPaired != run.pairedFlag;
  }
  const auto byLine = [](const ReductionWarning& a, const ReductionWarning& b) { return a.line < b.line; };
  // Mostly in order already; sorting would take a buffer.
  if (!std::is_sorted(result.warnings.begin(), result.warnings.end(), byLine)) {
    std::stable_sort(result.warnings.begin(), result.warnings.end(), byLine);
  }
  return result;
}

}  // namespace Levelview
