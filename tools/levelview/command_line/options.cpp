/*
 * Turns the command-line arguments into a filled Options, or stops at the first mistake with a
 * message. ParseOptions separates files from options, finds each option's row in one table and
 * settles where its value comes from; Apply then checks that value and stores it. Rules that
 * involve two options wait until the last argument has been read, because options may come in any
 * order. The help text is a separate literal that nothing ties to the table or to the defaults in
 * Options, so a change to either has to be repeated there by hand.
 */
#include "tools/levelview/command_line/options.h"

#include <string_view>

namespace Levelview {
namespace {

using namespace std::string_view_literals;

// Matches the whole name, case included, so "JSON" is refused. An unknown name leaves `format` as
// it was, and the caller words the message.
bool ParseFormat(std::string_view name, OutputFormat& format) {
  if (name == "table"sv) {
    format = OutputFormat::kTable;
  } else if (name == "json"sv) {
    format = OutputFormat::kJsonLines;
  } else if (name == "csv"sv) {
    format = OutputFormat::kCsv;
  } else if (name == "html"sv) {
    format = OutputFormat::kHtml;
  } else {
    return false;
  }
  return true;
}

// Identifies an option independently of its spelling. A new option needs an enumerator here, a row
// in kOptionNames, a case in Apply, an entry in the help text and, if it only makes sense with
// --adjust, a label in Apply's second switch.
enum class Option {
  kFormat,
  kPlugin,
  kEncoding,
  kForce,
  kStrict,
  kHelp,
  kVersion,
  kKnown,
  kControl,
  kTolerance,
  kMaxImbalance,
  kMaxAccumulatedImbalance,
  kMaxSpread,
  kAdjust,
  kSigma,
  kWeight,
  kFree,
  kConfidence,
  kCritical,
  kHeightsOut,
  kGamaXml,
  kLandXml
};

// One row ties both spellings of an option to its enumerator. Names are stored without their
// dashes, since the lookups get them already stripped.
struct OptionName {
  std::string_view longName;
  Option option;
  char shortName;  // 0: none
  // Decides how ParseOptions treats the next argument: true makes the option consume it when no
  // value is attached, false makes an attached value an error.
  bool takesValue;
};

// The lookups return pointers into this table; it lives as long as the program, so they stay
// valid. Long names and nonzero short names have to be unique, because the search stops at the
// first match.
constexpr OptionName kOptionNames[] = {
    {"format", Option::kFormat, 'f', true},
    {"plugin", Option::kPlugin, 'p', true},
    {"encoding", Option::kEncoding, 'e', true},
    {"force", Option::kForce, 0, false},
    {"strict", Option::kStrict, 0, false},
    {"help", Option::kHelp, 'h', false},
    {"version", Option::kVersion, 'V', false},
    {"known", Option::kKnown, 0, true},
    {"control", Option::kControl, 0, true},
    {"tolerance", Option::kTolerance, 0, true},
    {"max-imbalance", Option::kMaxImbalance, 0, true},
    {"max-accumulated-imbalance", Option::kMaxAccumulatedImbalance, 0, true},
    {"max-spread", Option::kMaxSpread, 0, true},
    {"adjust", Option::kAdjust, 0, false},
    {"sigma", Option::kSigma, 0, true},
    {"weight", Option::kWeight, 0, true},
    {"free", Option::kFree, 0, false},
    {"confidence", Option::kConfidence, 0, true},
    {"critical", Option::kCritical, 0, true},
    {"heights-out", Option::kHeightsOut, 0, true},
    {"gama-xml", Option::kGamaXml, 0, true},
    {"landxml", Option::kLandXml, 0, true},
};

// A positive decimal number, for an option of the adjustment.
bool ParsePositive(const std::string& value, const char* option, const char* what, double& number, std::string& error) {
  // ParseDecimal reports text it does not accept by an empty optional, which is tested before the
  // value is read.
  const std::optional<double> parsed = ParseDecimal(value);
  // Written as "not greater than 0" rather than "at most 0" so that a NaN, for which each
  // comparison is false, would also be refused. Zero is refused too.
  if (!parsed || !(*parsed > 0)) {
    error = std::string(option) + " needs " + what + ", not '" + value + "'";
    return false;
  }
  // Written only after the check, so a refused value leaves the caller's number untouched.
  number = *parsed;
  return true;
}

// A length for an option: a plain decimal number, not negative.
bool ParseLength(const std::string& value, const char* option, const char* unit, std::optional<double>& length,
                 std::string& error) {
  // Parses straight into the caller's optional, so an earlier value is replaced even when this one
  // is refused: "abc" leaves it empty and "-1" leaves it holding -1. The result may be used only
  // after a return of true.
  length = ParseDecimal(value);
  // Zero passes here, unlike in ParsePositive: a limit of 0 is a valid setting and differs from an
  // empty optional, which means that no limit was given.
  if (!length || *length < 0) {
    error = std::string(option) + " needs a number of " + unit + " (0 or more), not '" + value + "'";
    return false;
  }
  return true;
}

// Needs the exact full name: "form" does not find "format". Returns null when no row matches.
const OptionName* FindLong(std::string_view name) {
  for (const OptionName& entry : kOptionNames) {
    if (entry.longName == name) return &entry;
  }
  return nullptr;
}

const OptionName* FindShort(char name) {
  for (const OptionName& entry : kOptionNames) {
    // Rows without a short form hold 0. The first test keeps a NUL character from matching one of
    // them, which would otherwise select "force".
    if (entry.shortName != 0 && entry.shortName == name) return &entry;
  }
  return nullptr;
}

// Checks one value and stores it. For options without a value, `value` is empty and ignored. Given
// twice, most options keep the last value, while control files add up. A false return ends the
// parsing, so an Options that is partly changed at that point is not meant to be used.
bool Apply(const OptionName& entry, const std::string& value, Options& options, std::string& error) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // an option that was added to the enum but not here.
  switch (entry.option) {
    case Option::kFormat:
      if (!ParseFormat(value, options.format)) {
        error = "unknown format '" + value + "' (use table, json, csv or html)";
        return false;
      }
      break;
    case Option::kPlugin:
      // An empty pluginPath already stands for "not given, use the default", so an explicit empty
      // value such as "--plugin=" is refused instead of silently meaning the default.
      if (value.empty()) {
        error = "--plugin needs a path";
        return false;
      }
      options.pluginPath = value;
      break;
    case Option::kEncoding:
      // As with the plug-in path, empty is reserved in Options for the default code page.
      if (value.empty()) {
        error = "--encoding needs a name";
        return false;
      }
      options.encoding = value;
      break;
    case Option::kForce:
      options.force = true;
      break;
    case Option::kStrict:
      options.strict = true;
      break;
    case Option::kHelp:
      options.help = true;
      break;
    case Option::kVersion:
      options.version = true;
      break;
    case Option::kKnown:
      // AddKnownOption reports failure through its returned text: an empty string means that the
      // pair was accepted, anything else is passed on as the message.
      error = AddKnownOption(value, options.known);
      if (!error.empty()) return false;
      break;
    case Option::kControl:
      if (value.empty()) {
        error = "--control needs a file";
        return false;
      }
      // Only the name is kept, in command-line order; a missing or malformed file does not show up
      // during parsing.
      options.controlFiles.push_back(value);
      break;
    case Option::kTolerance: {
      // toleranceMm is a plain double with a default, while ParseLength fills an optional, hence
      // the detour through a local. The value is dereferenced only after success, when it is
      // certain to be set. Zero is accepted here and looked at again at the end of ParseOptions.
      std::optional<double> tolerance;
      if (!ParseLength(value, "--tolerance", "millimetres", tolerance, error)) return false;
      options.toleranceMm = *tolerance;
      break;
    }
    case Option::kMaxImbalance:
      // These limits are optionals in Options, so ParseLength can fill them directly; the unit
      // passed along serves only the message.
      if (!ParseLength(value, "--max-imbalance", "metres", options.maxImbalance, error)) return false;
      break;
    case Option::kMaxAccumulatedImbalance:
      if (!ParseLength(value, "--max-accumulated-imbalance", "metres", options.maxAccumulatedImbalance, error)) {
        return false;
      }
      break;
    case Option::kMaxSpread:
      if (!ParseLength(value, "--max-spread", "millimetres", options.maxSpreadMm, error)) return false;
      break;
    case Option::kAdjust:
      options.adjust = true;
      break;
    case Option::kSigma: {
      // The local keeps sigmaMm empty unless the value is good. An empty sigmaMm is what later
      // selects the tolerance / 3.
      double sigma = 0;
      if (!ParsePositive(value, "--sigma", "a number of millimetres above 0", sigma, error)) return false;
      options.sigmaMm = sigma;
      break;
    }
    case Option::kWeight:
      if (value == "distance") {
        options.weighting = Levelling::Weighting::kDistance;
      } else if (value == "setups") {
        options.weighting = Levelling::Weighting::kSetups;
      } else {
        error = "unknown weighting '" + value + "' (use distance or setups)";
        return false;
      }
      break;
    case Option::kFree:
      options.free = true;
      break;
    case Option::kConfidence:
      // Covers the lower bound only, and has already stored the number when the upper bound is
      // tested below. With "0.95" both tests pass; "0" fails here.
      if (!ParsePositive(value, "--confidence", "a probability between 0 and 1", options.confidence, error)) {
        return false;
      }
      // The bound is exclusive: "1" is refused, and so is "95" from someone thinking in percent.
      // The message repeats the wording that ParsePositive builds, so that both ends of the range
      // read alike.
      if (!(options.confidence < 1)) {
        error = "--confidence needs a probability between 0 and 1, not '" + value + "'";
        return false;
      }
      break;
    case Option::kCritical:
      if (!ParsePositive(value, "--critical", "a number above 0", options.critical, error)) return false;
      break;
    // Both options store a file name and differ only in the target field, so they share the check
    // and take the option's name for the message from the table row. An empty name is refused
    // because the fields use empty for "not requested".
    case Option::kHeightsOut:
    case Option::kGamaXml:
      if (value.empty()) {
        error = std::string("--") + std::string(entry.longName) + " needs a file";
        return false;
      }
      (entry.option == Option::kHeightsOut ? options.heightsOut : options.gamaXml) = value;
      break;
    case Option::kLandXml:
      // Kept apart from the two files above because --landxml is also valid without --adjust and
      // must not set adjustOptionGiven.
      if (value.empty()) {
        error = "--landxml needs a file";
        return false;
      }
      options.landXml = value;
      break;
  }
  // Reached only when the value was accepted. Records that an option was used that has no meaning
  // without --adjust; comparing the fields with their defaults would not do, since "--critical
  // 3.29" gives the default explicitly. --tolerance is absent because it also applies to the
  // misclosure checks.
  switch (entry.option) {
    case Option::kSigma:
    case Option::kWeight:
    case Option::kFree:
    case Option::kConfidence:
    case Option::kCritical:
    case Option::kHeightsOut:
    case Option::kGamaXml:
      options.adjustOptionGiven = true;
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

// Adds to `options` without resetting it, so the caller passes a freshly constructed one: fields
// that no argument mentions keep their defaults, and the closing checks read them. After a false
// return the fields set so far remain.
bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" is shorter than two characters and therefore counts as a file, which is how
    // standard input is named; an empty argument also lands here. After "--" even "-x.sdr" is a
    // file.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      options.files.push_back(argument);
      continue;
    }
    // Has to come before the long-option branch, which would otherwise look up an empty name and
    // call it unknown.
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }

    const OptionName* entry = nullptr;
    std::string value;
    // Tells an attached but empty value from none: "--encoding=" has one, so the next argument is
    // not consumed and Apply gets to refuse the empty text.
    bool hasValue = false;
    std::string shown;  // the option as the user wrote it, for messages
    if (argument[1] == '-') {
      // The first '=' splits name and value, so further ones belong to the value: in
      // "--known=BM02=102.7843" the name is "known" and the value "BM02=102.7843". The position is
      // at least 2 because the argument starts with two dashes; for "--format=json" it is 8, and 8
      // - 2 gives the six characters of "format".
      const std::size_t equals = argument.find('=');
      const std::string_view name =
          std::string_view(argument).substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      shown = "--" + std::string(name);
      entry = FindLong(name);
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
        hasValue = true;
      }
    } else {
      // Only the dash and the letter go into messages, without an attached value: "-xabc" is
      // reported as "-x".
      shown = argument.substr(0, 2);
      entry = FindShort(argument[1]);
      // Whatever follows the letter is the value, as in "-fjson". An equals sign is not skipped
      // here, so "-f=json" passes on "=json", which is no known format.
      if (argument.size() > 2) {
        // Short options cannot be bundled: "-hV" is refused as a whole rather than read as -h and
        // -V. An unknown letter falls through to the common check below.
        if (entry != nullptr && !entry->takesValue) {
          error = "unknown option '" + argument + "'";
          return false;
        }
        value = argument.substr(2);
        hasValue = true;
      }
    }

    // Both spellings meet here; from this point on `entry` may be dereferenced.
    if (entry == nullptr) {
      error = "unknown option '" + shown + "'";
      return false;
    }
    if (entry->takesValue && !hasValue) {
      if (i + 1 == arguments.size()) {
        error = "option '" + shown + "' needs a value";
        return false;
      }
      // Takes the next argument whatever it looks like, so a value may begin with a dash;
      // "--plugin --strict" makes "--strict" the path. Advancing `i` keeps the loop from reading
      // the value again as a file or option.
      value = arguments[++i];
    } else if (!entry->takesValue && hasValue) {
      error = "option '" + shown + "' takes no value";
      return false;
    }
    if (!Apply(*entry, value, options, error)) return false;
  }
  // Checked after the loop so that "--sigma 3 --adjust" works as well as the reverse order.
  if (options.adjustOptionGiven && !options.adjust) {
    error = "--sigma, --weight, --free, --confidence, --critical, --heights-out and --gama-xml go with --adjust";
    return false;
  }
  // Without --sigma the standard deviation is the tolerance / 3: the default 12 gives 4.0 mm, but
  // a tolerance of 0 would give 0, which --sigma itself does not accept either. An explicit
  // --sigma makes any accepted tolerance fine.
  if (options.adjust && !options.sigmaMm && !(options.toleranceMm > 0)) {
    error = "--adjust with --tolerance 0 needs --sigma MM (the default is the tolerance / 3)";
    return false;
  }
  return true;
}

// Returns a string literal, which the caller must not free.
const char* HelpText() {
  // In a raw string line breaks, spaces and backslashes are printed as they stand, so source
  // indentation would show up in the output. A closing parenthesis directly followed by a double
  // quote would end the text early. The numbers quoted in it, such as 12, 0.95 and 3.29, repeat
  // the initializers in Options.
  return R"(Usage: levelview [OPTIONS] FILE...

Shows what the Tolvaren plug-in reads from SDR20 level files and reduces the
levelling: the height of every point, and per run the surveyor's checks and
the misclosure against a known height. levelview loads the plug-in as a host
does, checks each FILE's first line for the SDR20 tag, imports the file and
prints its runs, points and sights as they come. FILE "-" is standard input;
standard input, pipes and FIFOs are first copied to a private temporary
file, which disappears with levelview.

Options:
  -f, --format FORMAT   table  per run a heading, an aligned table and the
                               run's levelling summary (default)
                        json   JSON Lines: objects for the file, each run,
                               point, sight, warning and summary, for jq
                        csv    one row per point with a header row (RFC 4180:
                               quoted where needed, CR LF line ends); a known
                               point's last fore reading carries its check
                        html   one self-contained page: the job and the
                               overview first, then per run its summary,
                               heights, set-ups, a profile and its warnings
      --known NAME=HEIGHT
                        the known height of point NAME in metres, to check
                        a run that closes on it (repeatable)
      --control FILE    known heights from a CSV file of name,height rows (a
                        first row "name,height" is a header; repeatable)
      --tolerance MM    allowed misclosure in millimetres per square root of
                        the run's length in kilometres (default 12)
      --max-imbalance M flag set-ups whose back and fore distances differ by
                        more than M metres
      --max-accumulated-imbalance M
                        flag runs whose back - fore distance imbalance,
                        accumulated over the run, exceeds M metres
      --max-spread MM   flag paired set-ups whose two pairs' height
                        differences differ by more than MM millimetres
      --adjust          adjust the network of all runs of all FILES by least
                        squares, the known heights (--known, --control) held
                        fixed; see "The network adjustment" below
      --sigma MM        a priori standard deviation of 1 km of levelling
                        (default: the tolerance / 3, so 4.0)
      --weight distance|setups
                        sigma = MM x sqrt(km) (default), or MM x
                        sqrt(set-ups) for hilly ground
      --free            with no known height: adjust with the mean height
                        of the network's points kept
      --confidence P    of the global test (default 0.95)
      --critical W      data snooping: a standardized residual above W is
                        suspect (default 3.29)
      --heights-out FILE
                        write the adjusted heights as name,height,sd_mm
                        rows, which --control reads
      --gama-xml FILE   write the network as a GNU Gama gama-local document
      --landxml FILE    write the job as one LandXML 1.2 document: the runs'
                        set-ups and sights, the heights of every point (the
                        adjusted ones with --adjust)
  -e, --encoding NAME   code page of the texts in the files, as iconv names it
                        (default WINDOWS-1252; `iconv --list` shows the names;
                        on Windows the system's code pages by those names).
                        Output is UTF-8; bytes that do not convert become U+FFFD.
  -p, --plugin PATH     plug-in library to load (default: tolvaren.so, on
                        Windows tolvaren.dll, in the folder of levelview); a
                        name without a slash means a file in the current folder
      --force           import a file even when its first line lacks the SDR20
                        tag (columns 5 to 9)
      --strict          exit with status 4 when there was any warning
  -h, --help            show this help and exit
  -V, --version         show the plug-in's name and identifier and exit

What is shown:
  A run has a name and the two paired-procedure flags, which are true when a
  note "LVProcess:" before it named an order that reads every staff twice
  (BFFB, FBBF, BFBF, BBFF or FFBB); once set they stay on for the rest of
  the file. Its points follow in file order: the run's starting point (name
  and value: its height), then each sight with its name, block number,
  reading (value A: the staff reading, metres), distance (value B: the sight
  distance, metres), label as in the file, kind (back, fore, intermediate,
  fixed, none, or the number the plug-in sent for any other kind) and
  whether the plug-in marked it as the back or fore sight of its line.
  "line" is the file line the point came from. Names lose the trailing
  spaces of their fixed-width fields. Points the plug-in began but never
  committed (a starting point without a value) are not shown; they are
  counted as dropped. Points before the first run start belong to no run
  ("run" 0) and are not reduced. Readings and values are printed in the
  shortest form that reads back as the same double, with a decimal point
  whatever the locale; heights and the summary's metres with four decimals.
  Values that are not numbers print as NaN, Infinity or -Infinity; in JSON,
  which has no such numbers, they are the strings "NaN", "Infinity" and
  "-Infinity", and negative zero is -0.0 so that it keeps its sign.

The levelling (height of collimation), per run:
  The labels decide the set-ups. With BS and FS a set-up runs from its back
  sight to its fore sight, IS and FIX sights between; with BS1, BS2, FS1,
  FS2 a set-up holds two back and two fore readings in one of the orders
  above, and the means count. Collimation = back point's height + back
  reading; a fore point's height = collimation - fore reading, and it is the
  next set-up's back point; an intermediate's = collimation - its reading.
  The run starts from its start point's known height when it has one (a
  warning gives both when the file's start height differs by more than
  0.1 mm), else from the file's start height (a run without one from 0,
  which the summary says, and which is not compared with a known height).
  A blank or unreadable reading or distance is a missing one. Sequences that do not fit are warnings with their lines,
  and no height is guessed. The summary gives the sums of back and fore
  readings against the change of height (the arithmetic check), the set-ups,
  the run's length, the back/fore distance imbalance, and the misclosure at
  the closing point (computed - known) against a known height from --known,
  --control, or the run's own start when it ends where it began (a loop);
  allowed is tolerance x sqrt(length in km). Every change point with a known
  height is checked the same way over the length up to it. Two runs between
  the same marks in opposite directions (forward and return) are compared at
  the end: the sum of their height differences against tolerance x sqrt(mean
  length in km). The table ends with an overview of every run's verdicts; the
  HTML report opens with the job (files, job names, notes), its date
  (SOURCE_DATE_EPOCH when set), levelview's version, the settings and that
  overview.

Warnings (stderr as FILE:LINE: warning: ..., and "warning" objects in JSON):
  a value the plug-in read as a number although it is not a plain decimal
  number ("abc" gives 0, "1.5m" 1.5, "0x10" 16), a label other than BS, FS,
  IS, FIX (each also with 1 or 2), a run start without a height, points
  before the first run, a Ctrl-Z or NUL that ends the text before the end of
  the file, a carriage return without a line feed, a UTF-8 byte-order mark
  before the tag, and sights that the reduction cannot fit into a set-up.
  Columns are counted from 1.

JSON objects (one per line; fields without a value are null):
  {"type":"file","file","length"}
  {"type":"run","file","run","name","paired_a","paired_b"}
  {"type":"point"|"sight","file","run","line","name","block","value",
   "reading","distance","height","label","kind","back_sight_line",
   "fore_sight_line"}
  {"type":"summary","file","run","points","dropped","procedure",
   "paired_flag","flag_disagrees","start_point","start_height",
   "start_height_assumed","setups","reduced_setups","complete","sum_back",
   "sum_fore","back_minus_fore","height_change","distance",
   "setup_imbalances","accumulated_imbalance","imbalances_exceeded",
   "accumulated_imbalance_exceeded","pair_spreads","spreads_exceeded","closing_point",
   "closing_height","known_height","known_from","misclosure","allowed",
   "within_tolerance","known_points","known_points_outside"}
                                      after each run; metres
  {"type":"warning","file","line","message"}
  {"type":"file_summary","file","lines","runs","points",
   "points_before_first_run","dropped","warnings","cancelled"}
  {"type":"error","file","message"}   a file that could not be imported
  {"type":"double_run","from","to","forward_file","forward_run",
   "forward_height_change","forward_distance","back_file","back_run",
   "back_height_change","back_distance","discrepancy","allowed",
   "within_tolerance"}                 per forward and return pair, at the end

Progress and Ctrl-C:
  A progress bar fitted to the terminal's width appears on stderr during a
  long job when stderr is a terminal. Ctrl-C stops the import and the
  writing cleanly at a record boundary: what was imported so far is printed,
  the remaining files are skipped, and the exit status is 130. A second
  Ctrl-C ends levelview at once.

The network adjustment (--adjust):
  Each run is cut at its marks (its start, its last fore point, change
  points with a known height or named as another run's start or end) into
  sections, each one observation: the sum of its set-ups' height
  differences over the sum of their distances. The adjustment holds the
  known heights fixed; a part of the network that reaches none is not
  adjusted (a warning names it). Every point of every run gets an adjusted
  height (its section's correction spread by distance). The output adds,
  after the runs, the global figures, the global test of m0/sigma0 against
  the chi-square interval, the points with their standard deviations and
  the observations with residuals, redundancy numbers and standardized
  residuals w; the largest |w| above --critical is the suspect. In JSON:
  {"type":"adjusted_point","name","height","sd_mm","sd_apriori_mm","known"}
  {"type":"adjusted_observation","file","first_line","last_line","from",
   "to","measured","adjusted","residual_mm","sd_mm","redundancy",
   "standardized_residual","suspect"}
  {"type":"adjustment","unknowns","observations","redundancy",
   "sigma_apriori_mm","m0_aposteriori_mm","chi2_lower","chi2_upper",
   "chi2_passed","confidence","critical","free"}
  and "adjusted_height" in the point and sight objects. Warnings of the
  adjustment count for --strict.

Exit status:
  0    every file was imported
  1    a file could not be read or was refused (the other files are still
       shown), or the output could not be written
  2    mistake on the command line (also a bad --known, --control,
       --tolerance or a --max-... limit), or an unknown encoding
  3    the plug-in could not be loaded or created
  4    warnings, with --strict
  130  interrupted by Ctrl-C

Examples:
  levelview --control examples/benchmarks.csv examples/plain-run.sdr
  levelview --format json --known BM02=102.7843 examples/plain-run.sdr |
    jq 'select(.type == "summary") | {misclosure, allowed, within_tolerance}'
  levelview --format html --control examples/benchmarks.csv examples/*.sdr > report.html
)";
}

}  // namespace Levelview
