#!/usr/bin/env python3
"""Runs the built levelview as a user would and checks what it prints.

Usage:
  levelview_test.py --levelview BUILD/levelview --not-a-plugin LIB.so [TestClass ...]
  levelview_test.py --levelview BUILD/levelview --update-golden

The examples are imported from the source tree's root, so the file names in
the output read "examples/...". --update-golden rewrites the golden files
from the current output; review the difference before committing it.
"""

import argparse
import csv
import fcntl
import io
import json
import math
import os
import pty
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
GOLDEN_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "golden")
EXAMPLES = ["plain-run", "paired-bffb", "closed-loop", "fails-tolerance", "crlf-ctrl-z"]
# The lines of each example that levelview warns about.
# The reduction's warnings are printed from the writing thread when their run
# ends, the import's as they are found: each in line order.
EXAMPLE_WARNINGS = {"crlf-ctrl-z": [10, 10, 12]}
FORMATS = {"table": "txt", "json": "jsonl", "csv": "csv"}
# The examples' golden files check their closing heights against these.
CONTROL = ["--control", "examples/benchmarks.csv"]
# The forward and return runs of examples/double-run, with their own known
# heights and a pair spread limit, in every format: the golden files
# double-run.*. The HTML report's date comes from SOURCE_DATE_EPOCH, and
# levelview's version stands as VERSION in its golden file.
DOUBLE_RUN_ARGS = ["--control", "examples/double-run/benchmarks.csv", "--max-spread", "0.8",
                   "--max-accumulated-imbalance", "0.1", "examples/double-run/forward.sdr",
                   "examples/double-run/return.sdr"]
DOUBLE_RUN_FORMATS = dict(FORMATS, html="html")
SOURCE_DATE = dict(os.environ, SOURCE_DATE_EPOCH="1717520400")


def double_run_output(fmt):
    """The double-run example's output in `fmt`, levelview's version replaced by VERSION."""
    result = run_levelview(["--format", fmt] + DOUBLE_RUN_ARGS, env=SOURCE_DATE)
    version = run_levelview(["--version"]).stdout.decode().split()[1].rstrip(",")
    return result.returncode, result.stdout.replace(b"levelview " + version.encode(), b"levelview VERSION")

LEVELVIEW = None
NOT_A_PLUGIN = None
ENDLESS_PLUGIN = None

# Every wait on levelview is bounded; none of these is a measure of speed.
RUN_LIMIT_SECONDS = 120


def run_levelview(args, cwd=SOURCE_DIR, env=None, stdout=subprocess.PIPE):
    """Runs levelview with SIGINT at its default, as from a shell."""
    return subprocess.run([LEVELVIEW] + args, cwd=cwd, env=env, stdout=stdout, stderr=subprocess.PIPE,
                          timeout=RUN_LIMIT_SECONDS, preexec_fn=default_sigint)


def default_sigint():
    signal.signal(signal.SIGINT, signal.SIG_DFL)


def locale_exists(name):
    """Whether the C library can switch to the locale (checked in a child, so
    this process keeps its own)."""
    probe = "import locale, sys\ntry:\n    locale.setlocale(locale.LC_ALL, %r)\nexcept locale.Error:\n    sys.exit(1)" % name
    return subprocess.run([sys.executable, "-c", probe]).returncode == 0


def strict_json(line):
    """Parses one JSON text, refusing NaN and Infinity, which JSON lacks."""

    def refuse(constant):
        raise ValueError("not JSON: " + constant)

    return json.loads(line, parse_constant=refuse)


def sdr_file(directory, name, lines, line_end=b"\n"):
    """Writes a level file made of byte lines and returns its path."""
    path = os.path.join(directory, name)
    with open(path, "wb") as f:
        f.write(line_end.join(lines) + line_end)
    return path


HEADER = b"00NMSDR20 V04-05.02    14-May-24 08:41 113111"


def sight(name, value_a, value_b, label=b""):
    """A sight record: name in columns 5-8, values in 9-18 and 19-28, label from 29."""
    return b"63NM" + name.ljust(4) + value_a.rjust(10) + value_b.rjust(10) + label


def run_start(name, value):
    """A run start: name in columns 5-8, value in columns 25-34."""
    return b"61NM" + name.ljust(4) + b" " * 16 + value.rjust(10)


class TempDirTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="levelview-test-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)


class FormatTests(unittest.TestCase):
    """Each format of each example against its golden file."""

    def test_examples_match_golden_files(self):
        for example in EXAMPLES:
            for fmt, suffix in FORMATS.items():
                with self.subTest(example=example, format=fmt):
                    result = run_levelview(CONTROL + ["--format", fmt, "examples/%s.sdr" % example])
                    self.assertEqual(result.returncode, 0, result.stderr)
                    warned = [line.split(": warning: ")[0] for line in result.stderr.decode().splitlines()]
                    self.assertEqual(sorted(warned), ["examples/%s.sdr:%d" % (example, n)
                                                      for n in EXAMPLE_WARNINGS.get(example, [])])
                    with open(os.path.join(GOLDEN_DIR, "%s.%s" % (example, suffix)), "rb") as f:
                        self.assertEqual(result.stdout.decode(), f.read().decode())

    def test_output_does_not_depend_on_the_locale(self):
        # A locale whose decimal mark is a comma (install-deps.sh generates it).
        if not locale_exists("de_DE.UTF-8"):
            self.skipTest("the de_DE.UTF-8 locale is missing: run scripts/install-deps.sh")
        env = dict(os.environ, LC_ALL="de_DE.UTF-8")
        for fmt, suffix in FORMATS.items():
            with self.subTest(format=fmt):
                result = run_levelview(CONTROL + ["--format", fmt, "examples/plain-run.sdr"], env=env)
                with open(os.path.join(GOLDEN_DIR, "plain-run." + suffix), "rb") as f:
                    self.assertEqual(result.stdout, f.read())

    def test_json_lines_are_strict_json_and_agree_with_csv(self):
        paths = ["examples/%s.sdr" % e for e in EXAMPLES]
        lines = run_levelview(["--format", "json"] + paths).stdout.decode("utf-8").splitlines()
        objects = [strict_json(line) for line in lines]
        points = [o for o in objects if o["type"] in ("point", "sight")]
        files = [o for o in objects if o["type"] == "file"]
        summaries = [o for o in objects if o["type"] == "file_summary"]
        self.assertEqual([f["file"] for f in files], paths)
        self.assertEqual([f["file"] for f in summaries], paths)
        self.assertEqual(sum(f["points"] for f in summaries), len(points))

        text = run_levelview(["--format", "csv"] + paths).stdout.decode("utf-8")
        rows = list(csv.DictReader(io.StringIO(text, newline="")))
        self.assertEqual(len(rows), len(points))
        for row, point in zip(rows, points):
            for key in ("name", "kind", "type", "file"):
                self.assertEqual(row[key], point[key])
            self.assertEqual(row["label"], point["label"] or "")
            for key in ("value", "reading", "distance", "height"):
                self.assertEqual(None if row[key] == "" else float(row[key]), point[key])

    def test_html_gives_distances_to_the_centimetre(self):
        # fails-tolerance.sdr: 40.20 + 39.80 + 45.00 + 44.50 + 48.30 + 36.10 = 253.90 m; set-up 3 48.30 m back,
        # 36.10 m fore, 12.20 m apart; imbalances 0.40 + 0.50 + 12.20 = 13.10 m.
        html = run_levelview(CONTROL + ["--format", "html", "--max-imbalance", "5",
                                        "examples/fails-tolerance.sdr"]).stdout.decode()
        for text in ("<th>Run length</th><td>253.90 m</td>", "<td>13.10 m (back − fore); 1 set-up(s) over 5.00 m</td>",
                     '<td class="n">48.30</td><td class="n">36.10</td><td class="n">12.20</td><td class="n">13.10</td>',
                     '<td>BM30</td><td>BS</td><td class="n">1.8820</td><td class="n">40.20</td>'):
            self.assertIn(text, html)

    def test_several_files_share_one_csv_header(self):
        result = run_levelview(["--format", "csv", "examples/plain-run.sdr", "examples/paired-bffb.sdr"])
        lines = result.stdout.split(b"\r\n")
        self.assertEqual(sum(1 for line in lines if line.startswith(b"file,run,")), 1)


class ValueTests(TempDirTest):
    """Numbers as the plug-in sends them, printed so that they read back exactly."""

    # {field text in the file, what JSON holds (a float or a string), table text}
    CASES = [
        (b"1.4235", 1.4235, "1.4235"),
        (b"0.1", 0.1, "0.1"),
        (b"1,25", 1.25, "1.25"),
        (b"2.10000", 2.1, "2.1"),
        (b"-0", -0.0, "-0"),
        (b"123456789", 123456789.0, "123456789"),
        (b"1e21", 1e21, "1e+21"),
        (b"4.9e-324", 5e-324, "5e-324"),
        (b"1e-7", 1e-7, "1e-07"),
        (b"0.30000001", 0.30000001, "0.30000001"),
        (b"1e400", "Infinity", "Infinity"),
        (b"-1e400", "-Infinity", "-Infinity"),
        (b"NAN", "NaN", "NaN"),
        (b"abc", 0.0, "0"),
    ]

    def test_values_round_trip_in_every_format(self):
        lines = [HEADER, run_start(b"BM01", b"100.0"), b"62NM    1"]
        lines += [sight(b"P%d" % i, field, field, b"IS") for i, (field, _, _) in enumerate(self.CASES)]
        path = sdr_file(self.tmp, "values.sdr", lines)

        objects = [strict_json(line) for line in run_levelview(["-f", "json", path]).stdout.decode().splitlines()]
        sights = [o for o in objects if o["type"] == "sight"]
        rows = list(csv.DictReader(io.StringIO(run_levelview(["-f", "csv", path]).stdout.decode(), newline="")))
        rows = [row for row in rows if row["type"] == "sight"]
        table = run_levelview([path]).stdout.decode()
        self.assertEqual(len(sights), len(self.CASES))
        for (field, want, table_text), got, row in zip(self.CASES, sights, rows):
            with self.subTest(field=field):
                for key in ("reading", "distance"):
                    if isinstance(want, float):
                        # Equal bit for bit: -0 differs from 0 here.
                        self.assertEqual(struct.pack("<d", got[key]), struct.pack("<d", want))
                    else:
                        self.assertEqual(got[key], want)
                    self.assertEqual(row[key], table_text)
                self.assertIn(" %s " % table_text, table)


class EncodingTests(TempDirTest):
    """Texts are 8-bit bytes of an unknown code page; the output is always valid UTF-8."""

    # The bytes after "10NM" (the job, which starts every run name).
    JOB = b"\xc5SA \x80 \x81 \"q\" a\\b, c\x1bd"

    # {arguments, run name in JSON (the job, " - ", the point name), in the table}
    CASES = [
        ([], "\u00c5SA \u20ac \ufffd \"q\" a\\b, c\x1bd - BM01", "\u00c5SA \u20ac \ufffd \"q\" a\\b, c\\x1bd - BM01"),
        (["--encoding", "ISO-8859-1"], "\u00c5SA \x80 \x81 \"q\" a\\b, c\x1bd - BM01",
         "\u00c5SA \\u0080 \\u0081 \"q\" a\\b, c\\x1bd - BM01"),
        (["--encoding", "UTF-8"], "\ufffdSA \ufffd \ufffd \"q\" a\\b, c\x1bd - BM01",
         "\ufffdSA \ufffd \ufffd \"q\" a\\b, c\\x1bd - BM01"),
    ]

    def test_run_names_in_each_encoding(self):
        path = sdr_file(self.tmp, "names.sdr", [HEADER, b"10NM" + self.JOB, run_start(b"BM01", b"1.5")])
        for args, json_name, table_name in self.CASES:
            with self.subTest(args=args):
                out = run_levelview(args + ["-f", "json", path]).stdout.decode("utf-8")
                runs = [o for o in map(strict_json, out.splitlines()) if o["type"] == "run"]
                self.assertEqual([r["name"] for r in runs], [json_name])

                out = run_levelview(args + ["-f", "csv", path]).stdout.decode("utf-8")
                rows = list(csv.DictReader(io.StringIO(out, newline="")))
                self.assertEqual([r["run_name"] for r in rows], [json_name])

                out = run_levelview(args + [path]).stdout.decode("utf-8")
                self.assertIn('Run 1: "%s"' % table_name, out)
                self.assertNotIn("\x1b", out)

    def test_point_names_and_labels_in_each_encoding(self):
        # ASCII names take a short way in; the others are converted. Trailing
        # spaces of the name field go, leading ones stay.
        names = [b"\xc5S", b"A\x80", b" B", b"TP1"]
        labels = [b"BS", b"\xc5X", b"FS  ", b"IS"]
        path = sdr_file(self.tmp, "points.sdr", [HEADER, run_start(b"BM01", b"1.5"), b"62NM    1"] +
                        [sight(n, b"1.5", b"10", l) for n, l in zip(names, labels)])
        for args, want_names, want_labels in [
                ([], ["\u00c5S", "A\u20ac", " B", "TP1"], ["BS", "\u00c5X", "FS", "IS"]),
                (["--encoding", "ISO-8859-1"], ["\u00c5S", "A\x80", " B", "TP1"], ["BS", "\u00c5X", "FS", "IS"]),
                (["--encoding", "UTF-8"], ["\ufffdS", "A\ufffd", " B", "TP1"], ["BS", "\ufffdX", "FS", "IS"])]:
            with self.subTest(args=args):
                out = run_levelview(args + ["-f", "json", path]).stdout.decode("utf-8")
                sights = [o for o in map(strict_json, out.splitlines()) if o["type"] == "sight"]
                self.assertEqual([o["name"] for o in sights], want_names)
                self.assertEqual([o["label"] for o in sights], want_labels)

    def test_line_breaks_inside_a_name_stay_inside_their_field(self):
        # A lone CR stays in the line, so it reaches the sink within the name.
        path = sdr_file(self.tmp, "cr.sdr", [HEADER, b"10NMA\rB", run_start(b"BM\r1", b"1.5")])
        out = run_levelview(["-f", "csv", path]).stdout
        self.assertIn(b'"A\rB - BM\r1"', out)
        rows = list(csv.DictReader(io.StringIO(out.decode(), newline="")))
        self.assertEqual((rows[0]["run_name"], rows[0]["name"]), ("A\rB - BM\r1", "BM\r1"))
        table = run_levelview([path]).stdout.decode()
        self.assertIn('"A\\rB - BM\\r1"', table)


    def test_wide_characters_take_two_cells_in_the_table(self):
        # Point names in UTF-8: a CJK character takes two cells, as two ASCII letters do.
        path = sdr_file(self.tmp, "wide.sdr", [HEADER, run_start(b"BM01", b"1.5"), b"62NM    1",
                                               sight("\u6c34".encode(), b"1.5", b"10", b"BS"),
                                               sight(b"AB", b"1.25", b"10", b"FS")])
        table = run_levelview(["--encoding", "UTF-8", path]).stdout.decode()
        rows = [line for line in table.splitlines() if line.strip().startswith(("4 ", "5 "))]
        self.assertEqual(len(rows), 2, table)
        cells = lambda line: sum(2 if "\u4e00" <= c <= "\u9fff" else 1 for c in line.split("1.")[0])
        self.assertEqual(cells(rows[0]), cells(rows[1]), table)


class SinkTests(TempDirTest):
    """What the collecting sink makes of the plug-in's calls."""

    def json_objects(self, lines):
        path = sdr_file(self.tmp, "level.sdr", [HEADER] + lines)
        result = run_levelview(["-f", "json", path])
        self.assertEqual(result.returncode, 0, result.stderr)
        return [strict_json(line) for line in result.stdout.decode().splitlines()]

    def test_points_before_the_first_run_are_no_run(self):
        objects = self.json_objects([sight(b"P1", b"1.5", b"10", b"IS"), run_start(b"BM01", b"2.5"),
                                     sight(b"P2", b"1.5", b"10", b"FS")])
        self.assertEqual([(o["type"], o.get("run"), o.get("name"), o.get("line")) for o in objects[1:]],
                         [("warning", None, None, 2), ("sight", 0, "P1", 2), ("run", 1, "BM01", None),
                          ("point", 1, "BM01", 3), ("sight", 1, "P2", 4),
                          ("warning", None, None, 4), ("summary", 1, None, None),
                          ("file_summary", None, None, None)])
        self.assertEqual((objects[-1]["runs"], objects[-1]["points"], objects[-1]["points_before_first_run"]),
                         (1, 3, 1))
        table = run_levelview([os.path.join(self.tmp, "level.sdr")]).stdout.decode()
        self.assertIn("Points before the first run", table)
        self.assertIn(": 1 run, 3 points (1 before the first run), 4 lines read, 2 warnings", table)

    def test_uncommitted_starting_points_are_counted_not_shown(self):
        objects = self.json_objects([run_start(b"BM01", b""), sight(b"P1", b"1.5", b"10", b"BS"),
                                     run_start(b"BM02", b"0.000"), run_start(b"BM03", b"NAN")])
        self.assertEqual(objects[-1]["dropped"], 2)
        self.assertEqual([o["name"] for o in objects if o["type"] == "run"], ["BM01", "BM02", "BM03"])
        self.assertEqual([(o["run"], o["points"], o["dropped"]) for o in objects if o["type"] == "summary"],
                         [(1, 1, 1), (2, 0, 1), (3, 1, 0)])

    def test_back_and_fore_checks_mark_their_lines(self):
        # The check answers the kind just set, so BS and FS mark their lines;
        # a paired procedure leaves BS1 and FS2 unmarked.
        objects = self.json_objects([run_start(b"BM01", b"1"), sight(b"A", b"1", b"1", b"BS"),
                                     sight(b"B", b"1", b"1", b"FS"), sight(b"C", b"1", b"1", b"BS1"),
                                     b"13NMLVProcess: BFFB", run_start(b"BM02", b"1"),
                                     sight(b"D", b"1", b"1", b"BS1"), sight(b"E", b"1", b"1", b"FS2")])
        marks = [(o["name"].strip(), o["kind"], o["back_sight_line"], o["fore_sight_line"]) for o in objects
                 if o["type"] == "sight"]
        self.assertEqual(marks, [("A", "back", 3, None), ("B", "fore", None, 4), ("C", "back", 5, None),
                                 ("D", "back", None, None), ("E", "fore", None, None)])
        self.assertEqual([o["paired_a"] for o in objects if o["type"] == "run"], [False, True])


class WarningTests(TempDirTest):
    """What the plug-in reads differently from how a person reads the file is said, with its line."""

    # {record, the warnings of its line}
    CASES = [
        (HEADER, []),
        (run_start(b"BM01", b"100.0"), []),
        (b"62NM    1", []),
        (sight(b"BM01", b"1.0", b"10", b"BS"), []),
        # A reading that is not a plain decimal number is a missing one: the
        # reduction's warning follows the import's.
        (sight(b"P1", b"abc", b"10", b"IS"),
         ['reading "abc" (columns 9 to 18) is not a plain decimal number; read as 0',
          "intermediate sight on P1 has no reading: no height"]),
        (sight(b"P2", b"1.5m", b"10", b"IS"), ['reading "1.5m" (columns 9 to 18) is not a plain decimal number; read as 1.5',
                                              "intermediate sight on P2 has no reading: no height"]),
        (sight(b"P3", b"1 5", b"10", b"IS"), ['reading "1 5" (columns 9 to 18) is not a plain decimal number; read as 1',
                                             "intermediate sight on P3 has no reading: no height"]),
        (sight(b"P4", b"0x10", b"10", b"IS"), ['reading "0x10" (columns 9 to 18) is not a plain decimal number; read as 16',
                                              "intermediate sight on P4 has no reading: no height"]),
        (sight(b"P5", b"1.5", b"1.2.3", b"IS"),
         ['distance "1.2.3" (columns 19 to 28) is not a plain decimal number; read as 1.2']),
        (sight(b"P6", b"nan", b"inf", b"IS"),
         ['reading "nan" (columns 9 to 18) is not a plain decimal number; read as NaN',
          'distance "inf" (columns 19 to 28) is not a plain decimal number; read as Infinity',
          "intermediate sight on P6 has no reading: no height"]),
        (sight(b"P7", b"1.5", b"", b"IS"), ["distance (columns 19 to 28) is empty; read as 0"]),
        # The reduction's warning follows the import's.
        (sight(b"P8", b"1,25", b"1e-3", b"CHK"),
         ['label "CHK" (columns 29 to 44) is none of BS, FS, IS, FIX (each also with 1 or 2): the sight has no kind',
          "label 'CHK' is not a back, fore, intermediate or fixed sight: no height"]),
        (sight(b"P9", b"+1.5", b".5", b"bs"),
         ['label "bs" (columns 29 to 44) is none of BS, FS, IS, FIX (each also with 1 or 2): the sight has no kind',
          "label 'bs' is not a back, fore, intermediate or fixed sight: no height"]),
        (sight(b"P10", b"-0", b"2.", b" "),
         ["no label (columns 29 to 44): the sight has no kind", "sight on P10 has no label: no height"]),
        (sight(b"P11", b"1.0", b"10", b"FS"), []),
        (run_start(b"BM02", b""),
         ['the run start "BM02" has no start height (the value in columns 25 to 34 is blank or zero): its starting '
          'point is left out']),
        (run_start(b"BM03", b"0.000"),
         ['the run start "BM03" has no start height (the value in columns 25 to 34 is blank or zero): its starting '
          'point is left out']),
        (run_start(b"BM04", b"12.5ft"),
         ['start height "12.5ft" (columns 25 to 34) is not a plain decimal number; read as 12.5']),
    ]

    def expected(self):
        return [(number, message) for number, (_, messages) in enumerate(self.CASES, 1) for message in messages]

    def test_each_warning_names_its_line_on_stderr_and_in_json(self):
        path = sdr_file(self.tmp, "warn.sdr", [line for line, _ in self.CASES])
        result = run_levelview(["--format", "json", path])
        self.assertEqual(result.returncode, 0, result.stderr)
        # The reduction's warnings come from the writing thread once their run
        # has ended, so stderr holds them in line order only within each source.
        stderr = result.stderr.decode().splitlines()
        self.assertEqual(sorted(stderr), sorted("%s:%d: warning: %s" % (path, n, m) for n, m in self.expected()))
        objects = [strict_json(line) for line in result.stdout.decode().splitlines()]
        warnings = [(o["line"], o["message"]) for o in objects if o["type"] == "warning"]
        self.assertEqual(warnings, self.expected())
        self.assertEqual(objects[-1]["warnings"], len(warnings))

    def test_at_most_50_warnings_per_file_from_the_import_and_the_reduction_together(self):
        # 40 intermediates whose reading is no number: each has the import's warning and the
        # reduction's, 80 in all.
        lines = [HEADER, run_start(b"A", b"10"), b"62NM    1", sight(b"A", b"1.0", b"10", b"BS")]
        lines += [sight(b"P", b"abc", b"10", b"IS")] * 40 + [sight(b"B", b"1.0", b"10", b"FS")]
        path = sdr_file(self.tmp, "many.sdr", lines)
        result = run_levelview(["--format", "json", path])
        self.assertEqual(result.returncode, 0, result.stderr)
        stderr = result.stderr.decode().splitlines()
        self.assertEqual(len(stderr), 51, stderr)
        for line in stderr[:-1]:
            self.assertRegex(line, "^" + re.escape(path) + r":\d+: warning: ")
        self.assertEqual(stderr[-1], path + ": warning: 30 more warnings not shown")
        objects = [strict_json(line) for line in result.stdout.decode().splitlines()]
        self.assertEqual(sum(o["type"] == "warning" for o in objects), 80)
        self.assertEqual(objects[-1]["warnings"], 80)

    def test_strict_turns_warnings_into_exit_status_4(self):
        path = sdr_file(self.tmp, "warn.sdr", [line for line, _ in self.CASES])
        for fmt in FORMATS:
            with self.subTest(format=fmt):
                self.assertEqual(run_levelview(["--strict", "--format", fmt, path]).returncode, 4)
                self.assertEqual(run_levelview(["--strict", "--format", fmt, "examples/plain-run.sdr"]).returncode, 0)
        # A file that fails outweighs warnings.
        self.assertEqual(run_levelview(["--strict", path, "missing.sdr"]).returncode, 1)

    def test_damage_to_the_text(self):
        with open(os.path.join(SOURCE_DIR, "examples", "plain-run.sdr"), "rb") as f:
            plain = f.read()
        lines = plain.split(b"\n")  # 17 lines and an empty end
        cut_in_line_8 = b"\n".join(lines[:7] + [lines[7][:10] + b"\0" + lines[7][10:]] + lines[8:])
        rest = len(plain) - (sum(len(line) + 1 for line in lines[:7]) + 10)
        # {name, file bytes, arguments, exit status, (line, part of the message) of each warning}
        cases = [
            ("nul", cut_in_line_8, [], 0,
             [(7, "set-up begun here has no fore sight"), (8, "reading (columns 9 to 18) is empty"),
              (8, "distance (columns 19 to 28) is empty"), (8, "no label"), (8, "sight on TP01 has no label"),
              (8, "a NUL byte ends the text the plug-in reads: %d bytes from there to the end of "
                                   "the file, lines 9 to 17, are not read" % (rest + 1))]),
            ("ctrl-z", b"\n".join(lines[:16]) + b"\n\x1a" + lines[16] + b"\n", [], 0,
             [(17, "a Ctrl-Z (0x1A) at the start of this line ends the text the plug-in reads: %d bytes from there "
                   "to the end of the file, line 17, are not read" % (len(lines[16]) + 2))]),
            ("ctrl-z-at-the-end", plain + b"\x1a", [], 0, []),
            ("cr-only", plain.replace(b"\n", b"\r"), [], 0,
             [(1, "a carriage return without a line feed: the plug-in ends lines only at line feeds")]),
            ("bom", b"\xef\xbb\xbf" + plain, ["--force"], 0,
             [(1, "a UTF-8 byte-order mark before the tag")]),
        ]
        for name, data, args, status, warnings in cases:
            with self.subTest(name=name):
                path = os.path.join(self.tmp, name + ".sdr")
                with open(path, "wb") as f:
                    f.write(data)
                result = run_levelview(args + ["--format", "json", path])
                self.assertEqual(result.returncode, status, result.stderr)
                objects = [strict_json(line) for line in result.stdout.decode().splitlines()]
                got = [(o["line"], o["message"]) for o in objects if o["type"] == "warning"]
                self.assertEqual(len(got), len(warnings), got)
                for (line, message), (want_line, want_part) in zip(got, warnings):
                    self.assertEqual(line, want_line, message)
                    self.assertIn(want_part, message)

    def test_a_byte_order_mark_is_named_when_the_tag_check_fails(self):
        path = sdr_file(self.tmp, "bom.sdr", [b"\xef\xbb\xbf" + HEADER, run_start(b"BM01", b"1.5")])
        result = run_levelview([path])
        self.assertEqual(result.returncode, 1)
        self.assertIn("starts with a UTF-8 byte-order mark", result.stderr.decode())
        self.assertNotIn("no SDR20 tag", result.stderr.decode())


# The examples' heights, sums and misclosures, worked out by hand, against the
# known heights in examples/benchmarks.csv. Per run: the height of each sight
# in file order (None: no height), the set-ups, the sums of the back and fore
# readings (set-up means), the length, the closing point and its height, the
# known height, the misclosure and the allowed one (metres), the verdict, the
# lines of the run's warnings, and the distance imbalance of each set-up.
EXAMPLE_RUNS = {
    # Start BM01 102.3450.
    #   1: HC 102.3450 + 1.4235 = 103.7685; TP01 = 103.7685 - 1.0812 = 102.6873
    #   2: HC 102.6873 + 1.6620 = 104.3493; P101 = 104.3493 - 2.0144 = 102.3349,
    #      P102 = 104.3493 - 1.9870 = 102.3623, TP02 = 104.3493 - 0.9915 = 103.3578
    #   3: HC 103.3578 + 1.3307 = 104.6885; BM02 = 104.6885 - 1.9021 = 102.7864
    # Sums: back 1.4235 + 1.6620 + 1.3307 = 4.4162, fore 1.0812 + 0.9915 + 1.9021 = 3.9748,
    #   difference 0.4414 = 102.7864 - 102.3450.
    # Length 25.30 + 24.90 + 30.10 + 29.80 + 27.50 + 27.20 = 164.80 m.
    # BM02 known 102.7843: misclosure +2.1 mm; allowed 12 x sqrt(0.1648) = 12 x 0.40596 = 4.8715 mm: within.
    "plain-run": [
        ([102.3450, 102.6873, 102.6873, 102.3349, 102.3623, 103.3578, 103.3578, 102.7864], 3, 4.4162, 3.9748,
         164.80, "BM02", 102.7864, 102.7843, 0.0021, 0.0048715, True, [], [0.40, 0.30, 0.30])],
    # Start BM07 87.9120, BFFB.
    #   1: backs 1.2201, 1.2199, mean 1.2200; fores 1.5533, 1.5529, mean 1.5531
    #      pairs 1.2201 - 1.5533 = -0.3332, 1.2199 - 1.5529 = -0.3330: spread -0.2 mm
    #      HC 87.9120 + 1.2200 = 89.1320; TP1 = 89.1320 - 1.5531 = 87.5789
    #   2: backs 1.4410, 1.4408, mean 1.4409; fores 1.0986, 1.0982, mean 1.0984
    #      pairs 0.3424, 0.3426: spread -0.2 mm
    #      HC 87.5789 + 1.4409 = 89.0198; BM08 = 89.0198 - 1.0984 = 87.9214
    # Sums: back 1.2200 + 1.4409 = 2.6609, fore 1.5531 + 1.0984 = 2.6515, difference 0.0094.
    # Length 20.05 + 20.10 + 22.35 + 22.40 = 84.90 m.
    # BM08 known 87.9230: misclosure -1.6 mm; allowed 12 x sqrt(0.0849) = 12 x 0.29138 = 3.4965 mm: within.
    "paired-bffb": [
        ([87.9120, 87.5789, 87.5789, 87.9120, 87.5789, 87.9214, 87.9214, 87.5789], 2, 2.6609, 2.6515, 84.90,
         "BM08", 87.9214, 87.9230, -0.0016, 0.0034965, True, [], [-0.05, -0.05])],
    # Start BM10 45.2170, a loop.
    #   1: HC 45.2170 + 1.5842 = 46.8012; TP1 = 46.8012 - 0.8127 = 45.9885
    #   2: HC 45.9885 + 1.2290 = 47.2175; RP5 (fixed) = 47.2175 - 0.4315 = 46.7860,
    #      TP2 = 47.2175 - 1.9563 = 45.2612
    #   3: HC 45.2612 + 0.9871 = 46.2483; TP3 = 46.2483 - 2.3014 = 43.9469
    #   4: HC 43.9469 + 2.0548 = 46.0017; BM10 = 46.0017 - 0.7860 = 45.2157
    # Sums: back 1.5842 + 1.2290 + 0.9871 + 2.0548 = 5.8551,
    #   fore 0.8127 + 1.9563 + 2.3014 + 0.7860 = 5.8564, difference -0.0013.
    # Length 64.30 + 57.70 + 69.20 + 61.60 = 252.80 m.
    # BM10 45.2170: misclosure -1.3 mm; allowed 12 x sqrt(0.2528) = 12 x 0.50279 = 6.0335 mm: within.
    "closed-loop": [
        ([45.2170, 45.9885, 45.9885, 46.7860, 45.2612, 45.2612, 43.9469, 43.9469, 45.2157], 4, 5.8551, 5.8564,
         252.80, "BM10", 45.2157, 45.2170, -0.0013, 0.0060335, True, [], [0.50, -0.50, 0.80, -0.60])],
    # Start BM30 12.4800.
    #   1: HC 12.4800 + 1.8820 = 14.3620; TP1 = 14.3620 - 0.9545 = 13.4075
    #   2: HC 13.4075 + 0.7712 = 14.1787; K1 = 14.1787 - 1.2040 = 12.9747,
    #      TP2 = 14.1787 - 1.5236 = 12.6551
    #   3: HC 12.6551 + 1.9904 = 14.6455; BM31 = 14.6455 - 1.6020 = 13.0435
    # Sums: back 1.8820 + 0.7712 + 1.9904 = 4.6436, fore 0.9545 + 1.5236 + 1.6020 = 4.0801,
    #   difference 0.5635 = 13.0435 - 12.4800.
    # Length 80.00 + 89.50 + 84.40 = 253.90 m.
    # BM31 known 13.0310: misclosure +12.5 mm; allowed 12 x sqrt(0.2539) = 12 x 0.50388 = 6.0466 mm: outside.
    "fails-tolerance": [
        ([12.4800, 13.4075, 13.4075, 12.9747, 12.6551, 12.6551, 13.0435], 3, 4.6436, 4.0801, 253.90, "BM31",
         13.0435, 13.0310, 0.0125, 0.0060466, False, [], [0.40, 0.50, 12.20])],
    # Run 1, start BM21 54.6180.
    #   1: HC 54.6180 + 0.9871 = 55.6051; K1 = 55.6051 - 1.7345 = 53.8706,
    #      TP1 = 55.6051 - 2.1102 = 53.4949
    #   2: HC 53.4949 + 1.3390 = 54.8339; the CHK reading has no height (line 10: the
    #      import's warning and the reduction's); BM22 = 54.8339 - 1.2044 = 53.6295
    # Sums: back 0.9871 + 1.3390 = 2.3261, fore 2.1102 + 1.2044 = 3.3146, difference -0.9885.
    # Length 18.60 + 18.45 + 21.10 + 21.30 = 79.45 m.
    # BM22 known 53.6302: misclosure -0.7 mm; allowed 12 x sqrt(0.07945) = 12 x 0.28187 = 3.3824 mm: within.
    # Run 2, start TBM3 without a height (line 12): from 0, a loop.
    #   HC 0 + 1.5120 = 1.5120; K2 = 1.5120 - 1.6618 = -0.1498; TBM3 = 1.5120 - 1.5121 = -0.0001
    # Length 32.00 m; misclosure -0.1 mm; allowed 12 x sqrt(0.032) = 12 x 0.17889 = 2.1466 mm: within.
    "crlf-ctrl-z": [
        ([54.6180, 53.8706, 53.4949, 53.4949, None, 53.6295], 2, 2.3261, 3.3146, 79.45, "BM22", 53.6295, 53.6302,
         -0.0007, 0.0033824, True, [10, 10], [0.15, -0.20]),
        ([0.0000, -0.1498, -0.0001], 1, 1.5120, 1.5121, 32.00, "TBM3", -0.0001, 0.0, -0.0001, 0.0021466, True, [12],
         [0.0])],
}

TENTH_MM = 0.00005  # metres: a twentieth of a millimetre either way rounds to the same tenth


class LevellingTests(TempDirTest):
    """The reduction of the examples as levelview prints it, and its options."""

    def json_runs(self, args):
        """Per run: its sights, warnings and summary, from levelview's JSON."""
        result = run_levelview(["--format", "json"] + args)
        self.assertEqual(result.returncode, 0, result.stderr)
        runs = []
        for o in map(strict_json, result.stdout.decode().splitlines()):
            if o["type"] == "run":
                runs.append({"sights": [], "warnings": []})
            elif o["type"] == "sight" and o["run"] > 0:
                runs[-1]["sights"].append(o)
            elif o["type"] == "warning" and runs and "summary" not in runs[-1]:
                runs[-1]["warnings"].append(o["line"])
            elif o["type"] == "summary":
                runs[-1]["summary"] = o
        return runs

    def test_examples_reduce_as_worked_out_by_hand(self):
        for example, wants in EXAMPLE_RUNS.items():
            runs = self.json_runs(CONTROL + ["examples/%s.sdr" % example])
            self.assertEqual(len(runs), len(wants), example)
            for number, (run, want) in enumerate(zip(runs, wants), 1):
                (heights, setups, sum_back, sum_fore, distance, closing_point, closing_height, known, misclosure,
                 allowed, within, warning_lines, imbalances) = want
                with self.subTest(example=example, run=number):
                    got = [s["height"] for s in run["sights"]]
                    self.assertEqual([h is None for h in got], [h is None for h in heights])
                    for i, (g, h) in enumerate(zip(got, heights)):
                        if h is not None:
                            self.assertAlmostEqual(g, h, delta=TENTH_MM, msg="sight %d" % (i + 1))
                    self.assertEqual(run["warnings"], warning_lines)
                    summary = run["summary"]
                    self.assertEqual((summary["setups"], summary["complete"], summary["flag_disagrees"]),
                                     (setups, True, False))
                    for key, value in (("sum_back", sum_back), ("sum_fore", sum_fore),
                                       ("back_minus_fore", sum_back - sum_fore), ("height_change", sum_back - sum_fore),
                                       ("distance", distance), ("closing_height", closing_height),
                                       ("known_height", known), ("misclosure", misclosure),
                                       ("accumulated_imbalance", sum(imbalances))):
                        self.assertAlmostEqual(summary[key], value, delta=TENTH_MM, msg=key)
                    # Given to a tenth of a millimetre, as the misclosure.
                    self.assertAlmostEqual(summary["allowed"], allowed, delta=TENTH_MM)
                    self.assertEqual(summary["closing_point"], closing_point)
                    self.assertEqual(summary["within_tolerance"], within)
                    self.assertEqual(len(summary["setup_imbalances"]), len(imbalances))
                    for g, h in zip(summary["setup_imbalances"], imbalances):
                        self.assertAlmostEqual(g, h, delta=TENTH_MM)

    def test_a_loop_closes_on_its_start_without_known_heights(self):
        summary = self.json_runs(["examples/closed-loop.sdr"])[0]["summary"]
        self.assertEqual(summary["known_from"], "run start")
        self.assertAlmostEqual(summary["misclosure"], -0.0013, delta=TENTH_MM)
        self.assertTrue(summary["within_tolerance"])
        # Without a known height there is nothing to check.
        summary = self.json_runs(["examples/plain-run.sdr"])[0]["summary"]
        self.assertEqual((summary["known_height"], summary["misclosure"], summary["allowed"],
                          summary["within_tolerance"]), (None, None, None, None))

    def test_options_set_known_heights_tolerance_and_imbalance_limit(self):
        # plain-run: 164.80 m; allowed 3 x sqrt(0.1648) = 1.2179 mm, so its 2.1 mm now fail.
        summary = self.json_runs(["--known", "BM02=102.7843", "--tolerance", "3", "examples/plain-run.sdr"])[0]["summary"]
        self.assertEqual((summary["known_from"], summary["within_tolerance"]), ("--known", False))
        self.assertAlmostEqual(summary["allowed"], 0.0012179, delta=TENTH_MM)
        # The computed height as the known one closes exactly; spaces around name and height are ignored.
        summary = self.json_runs(["--known", " BM02 = 102.7864", "examples/plain-run.sdr"])[0]["summary"]
        self.assertEqual((summary["misclosure"], summary["within_tolerance"]), (0, True))
        # fails-tolerance, set-up 3: 48.30 m back, 36.10 m fore, 12.20 m apart.
        summary = self.json_runs(["--max-imbalance", "5", "examples/fails-tolerance.sdr"])[0]["summary"]
        self.assertEqual(summary["imbalances_exceeded"], 1)
        self.assertAlmostEqual(summary["accumulated_imbalance"], 13.10, delta=TENTH_MM)
        table = run_levelview(["--max-imbalance", "5", "examples/fails-tolerance.sdr"]).stdout.decode()
        self.assertIn("per set-up 0.40, 0.50, 12.20 (over 5.00)", table)

    def test_mistakes_in_the_options_are_usage_errors(self):
        bad = os.path.join(self.tmp, "bad.csv")
        with open(bad, "w") as f:
            f.write("name,height\nBM01,102.3450\nBM02\n")
        # {arguments, the message on stderr}
        cases = [
            (["--known", "BM02"], "--known needs NAME=HEIGHT, not 'BM02'"),
            (["--known", "BM02=abc"], "--known BM02=abc: 'abc' is not a height"),
            (["--known", "=1"], "--known =1: no point name"),
            (["--known", "BM02=1", "--known", "BM02=2"], "BM02 is given twice: 1 (--known) and 2 (--known)"),
            (["--tolerance", "-1"], "--tolerance needs a number of millimetres (0 or more), not '-1'"),
            (["--tolerance", "12mm"], "--tolerance needs a number of millimetres (0 or more), not '12mm'"),
            (["--max-imbalance", "abc"], "--max-imbalance needs a number of metres (0 or more), not 'abc'"),
            (["--max-accumulated-imbalance", "-2"],
             "--max-accumulated-imbalance needs a number of metres (0 or more), not '-2'"),
            (["--max-spread", "1mm"], "--max-spread needs a number of millimetres (0 or more), not '1mm'"),
            (["--control", "missing.csv"], "--control missing.csv: cannot read: No such file or directory"),
            (["--control", bad], bad + ":3: expected name,height but found 1 fields"),
            (["--control", self.tmp], "--control %s: not a regular file but a folder" % self.tmp),
            (["--control", "/dev/zero"], "--control /dev/zero: not a regular file but a character device"),
            (CONTROL + ["--known", "BM02=102.7864"], "BM02 is given twice"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = run_levelview(args + ["examples/plain-run.sdr"])
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(message, result.stderr.decode())
                self.assertEqual(result.stdout, b"")

    def test_a_run_whose_labels_disagree_with_the_paired_flag(self):
        # Once a note sets the paired flag it stays on, so the second run, read
        # singly, still carries it: the labels decide, and the summary says so.
        path = sdr_file(self.tmp, "flag.sdr", [
            HEADER, b"13NMLVProcess: BFFB", run_start(b"A", b"10"), b"62NM    1",
            sight(b"A", b"1.0", b"10", b"BS1"), sight(b"B", b"2.0", b"10", b"FS1"),
            sight(b"B", b"2.0", b"10", b"FS2"), sight(b"A", b"1.0", b"10", b"BS2"),
            run_start(b"B", b"9"), b"62NM    2", sight(b"B", b"1.5", b"10", b"BS"), sight(b"C", b"0.5", b"10", b"FS")])
        runs = self.json_runs([path])
        self.assertEqual([(r["summary"]["procedure"], r["summary"]["paired_flag"], r["summary"]["flag_disagrees"])
                          for r in runs], [("paired", True, False), ("single", True, True)])
        # 10 + 1.0 - 2.0 = 9; 9 + 1.5 - 0.5 = 10.
        self.assertEqual([s["height"] for r in runs for s in r["sights"]], [10, 9, 9, 10, 9, 10])
        table = run_levelview([path]).stdout.decode()
        self.assertIn("single procedure (by the labels); the file's paired flag is on, the labels decide", table)

    def test_a_run_without_start_height_is_reduced_from_zero(self):
        path = sdr_file(self.tmp, "zero.sdr", [HEADER, run_start(b"A", b""), b"62NM    1",
                                              sight(b"A", b"1.25", b"10", b"BS"), sight(b"B", b"0.5", b"10", b"FS")])
        summary = self.json_runs([path])[0]["summary"]
        self.assertEqual((summary["start_height_assumed"], summary["start_height"], summary["closing_height"]),
                         (True, 0, 0.75))
        self.assertIn("Start: no start height given, reduced from 0.0000 m", run_levelview([path]).stdout.decode())

    def test_a_blank_or_unreadable_value_is_a_missing_one(self):
        # plain-run.sdr with one field of a sight line (counted from 1) blanked or spoilt. The plug-in reads
        # each as 0; the reduction takes it as missing. {name, line, field, new text, warnings (line, part of
        # the message), heights of the sights (None: none), the closing height, misclosure and verdict}
        p = [102.3450, 102.6873, 102.6873, 102.3349, 102.3623, 103.3578, 103.3578, 102.7864]
        cases = [
            # TP02's fore reading: set-up 2 is not reduced and the chain is broken, so BM02 has no height and
            # the misclosure is not checked (read as 0, it gave BM02 104.6885 - 1.9021 + 0.9915, +991.5 mm).
            ("blank fore reading", 13, "reading", b"", [(13, "reading (columns 9 to 18) is empty"),
                                                       (13, "fore sight on TP02 has no reading; the set-up is not "
                                                            "reduced")],
             p[:2] + [None] * 6, (None, None, None)),
            ("unreadable back reading", 7, "reading", b"1.4235m",
             [(7, 'reading "1.4235m" (columns 9 to 18) is not a plain decimal number; read as 1.4235'),
              (7, "back sight on BM01 has no reading; the set-up is not reduced")], [None] * 8, (None, None, None)),
            # An intermediate without its reading has no height; the rest stands.
            ("blank intermediate reading", 11, "reading", b"",
             [(11, "reading (columns 9 to 18) is empty"), (11, "intermediate sight on P101 has no reading")],
             p[:3] + [None] + p[4:], (102.7864, 0.0021, True)),
            # Heights need no distances; the run's length and so the allowed misclosure are unknown.
            ("blank distance", 16, "distance", b"", [(16, "distance (columns 19 to 28) is empty"),
                                                    (16, "fore sight on BM02 has no distance")], p,
             (102.7864, 0.0021, None)),
        ]
        with open(os.path.join(SOURCE_DIR, "examples", "plain-run.sdr"), "rb") as f:
            lines = f.read().split(b"\n")
        for name, line, field, text, warnings, heights, summary in cases:
            with self.subTest(name=name):
                spoilt = list(lines)
                start = 8 if field == "reading" else 18
                spoilt[line - 1] = spoilt[line - 1][:start] + text.rjust(10) + spoilt[line - 1][start + 10:]
                path = os.path.join(self.tmp, "spoilt.sdr")
                with open(path, "wb") as f:
                    f.write(b"\n".join(spoilt))
                run = self.json_runs(CONTROL + [path])[0]
                got = [(o["line"], o["message"]) for o in map(strict_json, run_levelview(
                    CONTROL + ["-f", "json", path]).stdout.decode().splitlines()) if o["type"] == "warning"]
                self.assertEqual(len(got), len(warnings), got)
                for (got_line, message), (want_line, part) in zip(got, warnings):
                    self.assertEqual(got_line, want_line, message)
                    self.assertIn(part, message)
                self.assertEqual([s["height"] for s in run["sights"]], heights)
                self.assertEqual(tuple(run["summary"][key] for key in ("closing_height", "misclosure",
                                                                       "within_tolerance")), summary)

    def test_a_run_is_reduced_from_its_starts_known_height(self):
        with open(os.path.join(SOURCE_DIR, "examples", "plain-run.sdr"), "rb") as f:
            plain = f.read()
        blank_start = os.path.join(self.tmp, "blank-start.sdr")
        with open(blank_start, "wb") as f:
            f.write(plain.replace(b"102.3450", b"        "))
        # {arguments, the start, the closing height, misclosure, within, stderr, a line of the table}
        cases = [
            # BM01 82 mm above the file's value: every height 82 mm higher, BM02 102.8684, against 102.8663.
            (["--known", "BM01=102.4270", "--known", "BM02=102.8663", "examples/plain-run.sdr"], 102.4270, 102.8684,
             0.0021, True, "examples/plain-run.sdr:5: warning: the run starts at BM01 with a height of 102.3450 m, but "
                           "its known height is 102.4270 m (--known): the run is reduced from the known height\n",
             "Start: BM01 at 102.4270 m (known: --known)"),
            # The start without a value (the plug-in leaves it out): from BM01's known height, as the file.
            (CONTROL + [blank_start], 102.3450, 102.7864, 0.0021, True, None,
             "Start: BM01 at 102.3450 m (known: examples/benchmarks.csv line 2)"),
            # Nothing known of BM01: from 0, BM02 at 0.4414, which is not compared with its known height.
            (["--known", "BM02=102.7843", blank_start], 0, 0.4414, None, None, None,
             "Misclosure not checked: the run was reduced from an assumed 0, not from a known height"),
        ]
        for args, start, closing, misclosure, within, stderr, table_line in cases:
            with self.subTest(args=args):
                result = run_levelview(["--format", "json"] + args)
                self.assertEqual(result.returncode, 0, result.stderr)
                if stderr is not None:
                    self.assertEqual(result.stderr.decode(), stderr)
                summary = [o for o in map(strict_json, result.stdout.decode().splitlines())
                           if o["type"] == "summary"][0]
                self.assertEqual((summary["start_height"], summary["closing_height"], summary["misclosure"],
                                  summary["within_tolerance"]), (start, closing, misclosure, within))
                self.assertIn(table_line, run_levelview(args).stdout.decode())

    def test_damaged_values_are_missing_ones_and_no_figure_is_infinite(self):
        # A distance below zero and a reading that overflows to infinity, in a loop from A.
        path = sdr_file(self.tmp, "damaged.sdr", [
            HEADER, run_start(b"A", b"10"), b"62NM    1", sight(b"A", b"1.0", b"-50.2", b"BS"),
            sight(b"B", b"1e400", b"10", b"FS"), sight(b"B", b"1.0", b"10", b"BS"), sight(b"A", b"1.0", b"10", b"FS")])
        result = run_levelview(["--format", "json", path])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(result.stderr.decode().splitlines()), [
            path + ":4: warning: back sight on A has a damaged distance, -50.2 (below zero): the set-up's distances "
                   "are unknown",
            path + ":5: warning: fore sight on B has a damaged reading, Infinity (not a finite number); the set-up "
                   "is not reduced"])
        objects = [strict_json(line) for line in result.stdout.decode().splitlines()]
        summary = [o for o in objects if o["type"] == "summary"][0]
        for key in ("sum_back", "sum_fore", "back_minus_fore", "height_change", "distance", "closing_height",
                    "misclosure", "allowed"):
            self.assertFalse(isinstance(summary[key], str), key)
        self.assertEqual((summary["complete"], summary["distance"], summary["misclosure"]), (False, None, None))
        # Heights only where they can be had: the start's.
        self.assertEqual([o["height"] for o in objects if o["type"] in ("point", "sight")], [10, None, None, None, None])
        for fmt in ("table", "html"):
            out = run_levelview(["--format", fmt, path]).stdout.decode()
            # The figures, not the warnings, which name the damaged values.
            levelling = (out[out.find("Levelling"):] if fmt == "table" else
                         out[out.find('class="summary"'):out.find("<h3>Warnings")])
            self.assertNotRegex(levelling.lower(), r"\bnan\b|\binf\b|infinity", fmt)

    def test_the_reductions_warnings_count_for_strict(self):
        # Plain values and known labels, but a fore sight with no back sight before it.
        path = sdr_file(self.tmp, "fore.sdr", [HEADER, run_start(b"A", b"10"), b"62NM    1",
                                              sight(b"B", b"1.0", b"10", b"FS")])
        result = run_levelview(["--strict", "--format", "json", path])
        self.assertEqual(result.returncode, 4, result.stderr)
        self.assertEqual(result.stderr.decode(), "%s:4: warning: fore sight on B with no back sight before it: "
                                                 "no height\n" % path)
        objects = [strict_json(line) for line in result.stdout.decode().splitlines()]
        self.assertEqual([o["type"] for o in objects],
                         ["file", "run", "point", "sight", "warning", "summary", "file_summary"])
        self.assertEqual((objects[3]["height"], objects[-1]["warnings"]), (None, 1))

    def test_a_run_too_long_to_hold_back_has_no_heights(self):
        # The start, one back sight and 100 000 intermediates: the 100 001st point (line
        # 100003) is one more than is held back.
        lines = [HEADER, run_start(b"A", b"10"), b"62NM    1", sight(b"A", b"1.0", b"10", b"BS")]
        lines += [sight(b"P", b"0.5", b"10", b"IS")] * 100000
        path = sdr_file(self.tmp, "long.sdr", lines)
        result = run_levelview(["--format", "csv", path])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("%s:100003: warning: the run has more than 100000 points" % path, result.stderr.decode())
        rows = list(csv.DictReader(io.StringIO(result.stdout.decode(), newline="")))
        self.assertEqual(len(rows), 100002)
        self.assertEqual({row["height"] for row in rows}, {""})

    def test_heights_in_every_format_agree(self):
        paths = ["examples/%s.sdr" % e for e in EXAMPLES]
        objects = [strict_json(line) for line in
                   run_levelview(CONTROL + ["--format", "json"] + paths).stdout.decode().splitlines()]
        heights = [o["height"] for o in objects if o["type"] in ("point", "sight")]
        rows = list(csv.DictReader(io.StringIO(run_levelview(CONTROL + ["--format", "csv"] + paths).stdout.decode(),
                                               newline="")))
        self.assertEqual([None if r["height"] == "" else float(r["height"]) for r in rows], heights)
        table = run_levelview(CONTROL + paths).stdout.decode()
        cells = [float(cell) for cell in re.findall(r"^ +\d+ .* (-?\d+\.\d{4})(?:  (?:back|fore))?$", table, re.M)]
        self.assertEqual(cells, [h for h in heights if h is not None])


class SurveyCheckTests(TempDirTest):
    """The checks beyond the closing misclosure: pair spreads, the accumulated
    imbalance, known points along a run, forward and return runs."""

    DOUBLE_RUN = ["--control", "examples/double-run/benchmarks.csv", "examples/double-run/forward.sdr",
                  "examples/double-run/return.sdr"]

    def json_objects(self, args):
        result = run_levelview(["--format", "json"] + args)
        self.assertEqual(result.returncode, 0, result.stderr)
        return [strict_json(line) for line in result.stdout.decode().splitlines()]

    def test_the_double_run_example_as_worked_out_by_hand(self):
        # forward.sdr, BM40 25.4170 to BM42 through BM41 (single):
        #   set-up 1: 25.4170 + 1.6842 - 0.8127 = TP1 26.2885
        #   set-up 2: 26.2885 + 1.9433 - 1.3378 = BM41 26.8940, 35.20 + 34.80 + 38.60 + 38.10 = 146.70 m along:
        #     known 26.8935: +0.5 mm, allowed 12 x sqrt 0.1467 = 4.596, 4.6 mm
        #   set-up 3: 26.8940 + 0.7214 - 1.9987 = TP2 25.6167
        #   set-up 4: 25.6167 + 0.9876 - 1.6425 = BM42 24.9618, 271.80 m: known 24.9612: +0.6 mm,
        #     allowed 12 x sqrt 0.2718 = 6.256, 6.3 mm; dh = 24.9618 - 25.4170 = -0.4552
        # return.sdr, BM42 24.9612 to BM40 through BM41 (BFFB, means of the pairs):
        #   set-up 1: 24.9612 + 1.55225 - 0.41085 = TP3 26.1026
        #   set-up 2: 26.1026 + 1.2347 - 0.4436 = BM41 26.8937, 31.50 + 31.20 + 36.80 + 37.30 = 136.80 m along:
        #     +0.2 mm, allowed 12 x sqrt 0.1368 = 4.438, 4.4 mm; its last fore reading is on line 16
        #   set-up 3: 26.8937 + 0.88515 - 1.60235 = TP4 26.1765;
        #     pairs 0.8852 - 1.6019 = -0.7167 and 0.8851 - 1.6028 = -0.7177: spread +1.0 mm
        #   set-up 4: 26.1765 + 1.0427 - 1.8023 = BM40 25.4169, 265.80 m: known 25.4170: -0.1 mm,
        #     allowed 12 x sqrt 0.2658 = 6.187, 6.2 mm; dh = 25.4169 - 24.9612 = +0.4557
        # The two: -0.4552 + 0.4557 = +0.5 mm over the mean (271.80 + 265.80) / 2 = 268.80 m:
        #   allowed 12 x sqrt 0.2688 = 6.222, 6.2 mm: within.
        table = run_levelview(["--max-spread", "0.8"] + self.DOUBLE_RUN).stdout.decode()
        self.assertIn("  Known point BM41 (line 13) at 26.8940 m, known 26.8935 m (examples/double-run/benchmarks.csv "
                      "line 3): misclosure +0.5 mm, allowed +-4.6 mm (12.0 mm x sqrt 0.1467 km): within tolerance\n",
                      table)
        self.assertIn("  Known point BM41 (line 16) at 26.8937 m, known 26.8935 m (examples/double-run/benchmarks.csv "
                      "line 3): misclosure +0.2 mm, allowed +-4.4 mm (12.0 mm x sqrt 0.1368 km): within tolerance\n",
                      table)
        self.assertIn("  Pair spread largest 1.0 mm; 1 set-up over 0.8 mm: set-up 3 (line 19) +1.0 mm\n", table)
        overview = table[table.index("\nOverview of the runs\n"):].splitlines()
        rows = [line.split() for line in overview[3:5]]
        self.assertEqual(rows[0], ["BM40", "-", "BM42", "within", "+0.6", "6.3", "1", "0.00", "-", "0",
                                   "examples/double-run/forward.sdr", "run", "1"])
        self.assertEqual(rows[1], ["BM42", "-", "BM40", "within", "-0.1", "6.2", "1", "-0.20", "1.0", "(1", "OVER)",
                                   "0", "examples/double-run/return.sdr", "run", "1"])
        self.assertEqual(overview[6], "Forward and return runs")
        self.assertEqual(overview[8].split(), ["BM40", "-", "BM42", "-0.4552", "0.4557", "+0.5", "6.2", "within",
                                               "examples/double-run/forward.sdr", "run", "1,",
                                               "examples/double-run/return.sdr", "run", "1"])

        # In CSV the known points' checks stand on their last fore readings, the
        # closing points' too; no other row has one.
        rows = list(csv.DictReader(io.StringIO(run_levelview(["--format", "csv"] + self.DOUBLE_RUN).stdout.decode(),
                                               newline="")))
        checked = [(r["file"][-11:], r["line"], r["name"], r["known_height"], r["misclosure"], r["allowed"],
                    r["within_tolerance"]) for r in rows if r["misclosure"]]
        self.assertEqual(checked, [("forward.sdr", "13", "BM41", "26.8935", "0.0005", "0.0046", "true"),
                                   ("forward.sdr", "20", "BM42", "24.9612", "0.0006", "0.0063", "true"),
                                   ("/return.sdr", "16", "BM41", "26.8935", "0.0002", "0.0044", "true"),
                                   ("/return.sdr", "26", "BM40", "25.4170", "-0.0001", "0.0062", "true")])
        self.assertEqual({r["known_height"] + r["allowed"] + r["within_tolerance"] for r in rows if not r["misclosure"]},
                         {""})

        objects = self.json_objects(["--max-spread", "0.8"] + self.DOUBLE_RUN)
        summaries = [o for o in objects if o["type"] == "summary"]
        known = [s["known_points"] for s in summaries]
        self.assertEqual([[(k["point"], k["line"], k["within_tolerance"]) for k in points] for points in known],
                         [[("BM41", 13, True)], [("BM41", 16, True)]])
        for points, (height, misclosure, allowed, distance) in zip(known, [(26.8940, 0.0005, 0.0046, 146.70),
                                                                           (26.8937, 0.0002, 0.0044, 136.80)]):
            for key, value in (("height", height), ("known_height", 26.8935), ("misclosure", misclosure),
                               ("allowed", allowed), ("distance", distance)):
                self.assertAlmostEqual(points[0][key], value, delta=TENTH_MM / 10, msg=key)
        spreads = summaries[1]["pair_spreads"]
        for got, want in zip(spreads, [-0.0002, -0.0006, 0.0010, -0.0006]):
            self.assertAlmostEqual(got, want, delta=TENTH_MM / 10)
        self.assertEqual((summaries[0]["pair_spreads"], summaries[1]["spreads_exceeded"]), ([None] * 4, 1))
        pairs = [o for o in objects if o["type"] == "double_run"]
        self.assertEqual(len(pairs), 1)
        self.assertEqual((pairs[0]["from"], pairs[0]["to"], pairs[0]["forward_run"], pairs[0]["back_file"],
                          pairs[0]["within_tolerance"]), ("BM40", "BM42", 1, "examples/double-run/return.sdr", True))
        for key, value in (("forward_height_change", -0.4552), ("back_height_change", 0.4557),
                           ("discrepancy", 0.0005), ("allowed", 0.0062), ("forward_distance", 271.80),
                           ("back_distance", 265.80)):
            self.assertAlmostEqual(pairs[0][key], value, delta=TENTH_MM / 10, msg=key)

    def test_a_pair_spread_of_1000_mm_is_flagged(self):
        # One BFFB set-up from A 10.0000 whose second back reading is a metre
        # off: pairs 1.4000 - 0.9000 = 0.5000 and 2.4000 - 0.9000 = 1.5000,
        # spread -1000.0 mm; B = 10.0000 + 1.9000 - 0.9000 = 11.0000.
        path = sdr_file(self.tmp, "spread.sdr", [
            HEADER, b"10NMSPREAD", b"13NMLVProcess: BFFB", run_start(b"A", b"10.0000"), b"62NM    1",
            sight(b"A", b"1.4000", b"20.00", b"BS1"), sight(b"B", b"0.9000", b"20.00", b"FS1"),
            sight(b"B", b"0.9000", b"20.00", b"FS2"), sight(b"A", b"2.4000", b"20.00", b"BS2")])
        # {limit, flagged}: a spread as large as the limit is not over it.
        for limit, flagged in (("2", True), ("999.9", True), ("1000", False)):
            with self.subTest(limit=limit):
                summary = [o for o in self.json_objects(["--max-spread", limit, path]) if o["type"] == "summary"][0]
                self.assertAlmostEqual(summary["pair_spreads"][0], -1.0, delta=TENTH_MM / 10)
                self.assertEqual(summary["spreads_exceeded"], 1 if flagged else 0)
                table = run_levelview(["--max-spread", limit, path]).stdout.decode()
                self.assertEqual("set-up 1 (line 6) -1000.0 mm" in table, flagged)
                self.assertEqual("1000.0 (1 OVER)" in table, flagged)
                page = run_levelview(["--format", "html", "--max-spread", limit, path]).stdout.decode()
                self.assertEqual("Set-up 1 (lines 6–9): pair spread -1000.0 mm, over" in page, flagged)
                self.assertEqual('<td class="n flagged">-1000.0</td>' in page, flagged)
        # Without the limit the spread is shown and flagged nowhere.
        page = run_levelview(["--format", "html", path]).stdout.decode()
        self.assertIn("<td class=\"n\">-1000.0</td>", page)
        self.assertNotIn("flagged", page.split("<style>")[0] + page.split("</style>")[1])

    def test_the_accumulated_imbalance_over_its_limit_is_flagged(self):
        # fails-tolerance: (40.20 - 39.80) + (45.00 - 44.50) + (48.30 - 36.10) = 0.40 + 0.50 + 12.20 = 13.10 m.
        for limit, flagged in (("13", True), ("13.1", False), ("20", False)):
            with self.subTest(limit=limit):
                args = ["--max-accumulated-imbalance", limit, "examples/fails-tolerance.sdr"]
                summary = [o for o in self.json_objects(args) if o["type"] == "summary"][0]
                self.assertAlmostEqual(summary["accumulated_imbalance"], 13.10, delta=TENTH_MM)
                self.assertEqual(summary["accumulated_imbalance_exceeded"], flagged)
                self.assertEqual(summary["imbalances_exceeded"], 0)
                table = run_levelview(args).stdout.decode()
                self.assertEqual("accumulated 13.10 m (OVER 13.00)" in table, flagged)
                self.assertEqual("13.10 (OVER)" in table, flagged)
                page = run_levelview(["--format", "html"] + args).stdout.decode()
                self.assertEqual("<li>Accumulated distance imbalance 13.10 m, over 13.00 m</li>" in page, flagged)

    def test_a_known_point_outside_its_tolerance_and_one_from_an_assumed_zero(self):
        # forward.sdr reaches BM41 at 26.8940 after 146.70 m (allowed 4.6 mm): known 26.8880 is +6.0 mm off.
        args = ["--known", "BM40=25.4170", "--known", "BM41=26.8880", "examples/double-run/forward.sdr"]
        summary = [o for o in self.json_objects(args) if o["type"] == "summary"][0]
        self.assertEqual((summary["known_points"][0]["within_tolerance"], summary["known_points_outside"]), (False, 1))
        self.assertAlmostEqual(summary["known_points"][0]["misclosure"], 0.0060, delta=TENTH_MM / 10)
        self.assertIn("misclosure +6.0 mm, allowed +-4.6 mm (12.0 mm x sqrt 0.1467 km): OUTSIDE TOLERANCE",
                      run_levelview(args).stdout.decode())
        self.assertIn("1 (1 OUTSIDE)", run_levelview(args).stdout.decode())
        self.assertIn("<li>Known point BM41 (line 13): misclosure +6.0 mm, outside ±4.6 mm</li>",
                      run_levelview(["--format", "html"] + args).stdout.decode())
        # A run start without a height and no known start: reduced from 0, BM41 is not compared.
        path = sdr_file(self.tmp, "from-zero.sdr", [
            HEADER, run_start(b"BM40", b""), b"62NM    1", sight(b"BM40", b"1.6842", b"35.20", b"BS"),
            sight(b"BM41", b"0.8127", b"34.80", b"FS"), b"62NM    2", sight(b"BM41", b"1.9433", b"38.60", b"BS"),
            sight(b"BM42", b"1.3378", b"38.10", b"FS")])
        summary = [o for o in self.json_objects(["--known", "BM41=26.8880", path]) if o["type"] == "summary"][0]
        self.assertEqual((summary["start_height_assumed"], summary["known_points"]), (True, []))


def first_page(page):
    """The HTML report's first page: shown first, written after the runs."""
    start = page.index('<div class="front-page">')
    return page[start:page.index("</div>\n</body>", start)]


class OverviewTests(TempDirTest):
    """The HTML report's first page and the table's closing overview."""

    def test_the_double_run_example_matches_its_golden_files(self):
        for fmt, suffix in DOUBLE_RUN_FORMATS.items():
            with self.subTest(format=fmt):
                status, out = double_run_output(fmt)
                self.assertEqual(status, 0)
                with open(os.path.join(GOLDEN_DIR, "double-run." + suffix), "rb") as f:
                    self.assertEqual(out.decode(), f.read().decode())

    def test_the_first_page_shows_the_job_the_report_and_every_runs_verdict(self):
        files = ["examples/double-run/forward.sdr", "examples/double-run/return.sdr", "examples/fails-tolerance.sdr"]
        env = dict(os.environ, SOURCE_DATE_EPOCH="1717520400")
        args = ["--format", "html", "--control", "examples/benchmarks.csv", "--control",
                "examples/double-run/benchmarks.csv", "--max-imbalance", "5", "--max-spread", "0.8"] + files
        result = run_levelview(args, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        page = result.stdout.decode()
        self.assertEqual(run_levelview(args, env=env).stdout.decode(), page, "the page is made again byte for byte")
        first = first_page(page)
        version = run_levelview(["--version"]).stdout.decode().split()[1].rstrip(",")
        # 1717520400 s after 1970 is 2024-06-04 17:00 UTC.
        for text in ("<td>2024-06-04 17:00 UTC</td>", "<td>levelview %s</td>" % version, "<td>12.0 mm × √km</td>",
                     "<td>0.8 mm</td>", "<td>5.00 m</td>",
                     "<td>examples/benchmarks.csv, examples/double-run/benchmarks.csv</td>",
                     "<td>RIVERSIDE LINE FORWARD</td>", "<td>MILL LANE</td>",
                     '<span class="line">line 4</span>Instrument  digital level SN 482113, staff 3 m invar</li>',
                     '<span class="line">line 5</span>Weather  sunny, 19 C, shimmer near the ground</li>',
                     '<span class="line">line 14</span>Closing BM31 known 13.0310</li>'):
            self.assertIn(text, first)
        # One overview row per run, each linked to its section, in order.
        links = re.findall(r'<a href="#(run-\d+)">([^<]*)</a>', first[:first.index("<h3>Forward and return runs")])
        self.assertEqual(links, [("run-1", "examples/double-run/forward.sdr · Run 1"),
                                 ("run-2", "examples/double-run/return.sdr · Run 1"),
                                 ("run-3", "examples/fails-tolerance.sdr · Run 1")])
        self.assertEqual(re.findall(r'<section class="run" id="(run-\d+)">\n<h2>([^<]*) ·', page),
                         [("run-1", "examples/double-run/forward.sdr"), ("run-2", "examples/double-run/return.sdr"),
                          ("run-3", "examples/fails-tolerance.sdr")])
        self.assertEqual(re.findall(r'<span class="badge (\w+)">', first), ["within", "within", "outside", "within"])
        self.assertIn('<td class="n">+12.5 / ±6.0</td>', first)
        self.assertIn("13.10 <span class=\"outside-text\">(1 set-up over)</span>", first)
        self.assertIn('<td class="n">+0.5</td><td class="n">±6.2</td>', first)
        self.assertNotIn("Network adjustment", first)

    def test_the_adjustments_verdict_leads_the_report_and_ends_the_table(self):
        # examples/network: the global test passes (README), no suspect.
        args = ["--adjust", "--control", "examples/benchmarks.csv", "examples/network/north.sdr",
                "examples/network/south.sdr"]
        page = run_levelview(["--format", "html"] + args).stdout.decode()
        first = first_page(page)
        self.assertIn('<h3>Network adjustment</h3>\n<p class="verdict within">global test at 95.0 %: '
                      "m0/sigma0 = 0.552, allowed 0.268 to 1.765: passed</p>", first)
        self.assertIn("data snooping: no standardized residual above 3.29", first)
        self.assertIn('<section class="adjustment" id="adjustment">', page)
        self.assertIn("<td>sigma 4.00 mm × √km</td>", first)
        table = run_levelview(args).stdout.decode()
        self.assertTrue(table.endswith("\nAdjustment: global test at 95.0 %: m0/sigma0 = 0.552, allowed 0.268 to "
                                       "1.765: passed\n  data snooping: no standardized residual above 3.29\n"), table[-300:])
        # The network's five runs: none the reverse of another.
        self.assertIn("  (no two runs between the same marks in opposite directions)\n", table)

    def test_a_file_not_imported_stands_on_the_first_page(self):
        # With the reason, and nothing of the page needs a temporary file.
        missing = os.path.join(self.tmp, "missing")
        result = run_levelview(["--format", "html", "examples/plain-run.sdr"], env=dict(os.environ, TMPDIR=missing))
        self.assertEqual(result.returncode, 0, result.stderr)
        page = run_levelview(["--format", "html", "examples/benchmarks.csv"]).stdout.decode()
        self.assertIn("<td>examples/benchmarks.csv</td><td></td><td class=\"n\">0</td><td><span "
                      "class=\"outside-text\">not imported: not an SDR20 level file", page)
        self.assertIn("No run was reduced.", page)

    def test_a_huge_job_keeps_one_overview_row_per_run(self):
        # 300 runs of one set-up each, A to B and back in turn: 150 pairs, each
        # +0.0 mm against 12 x sqrt 0.04 = 2.4 mm.
        lines = [HEADER]
        for i in range(300):
            start, end, back, fore = (b"A", b"B", b"1.5000", b"0.5000") if i % 2 == 0 else (b"B", b"A", b"0.5000", b"1.5000")
            lines += [b"10NMJOB %d" % i, run_start(start, b"10.0000" if i % 2 == 0 else b"11.0000"), b"62NM    1",
                      sight(start, back, b"20.00", b"BS"), sight(end, fore, b"20.00", b"FS")]
        path = sdr_file(self.tmp, "many.sdr", lines)
        table = run_levelview([path]).stdout.decode()
        overview = table[table.index("\nOverview of the runs\n"):]
        self.assertEqual(len(re.findall(r" run \d+$", overview[:overview.index("Forward and return")], re.M)), 300)
        pairs = re.findall(r"^  A - B +1\.0000 +-1\.0000 +0\.0 +2\.4  within ", overview, re.M)
        self.assertEqual(len(pairs), 150)
        page = run_levelview(["--format", "html", path]).stdout.decode()
        # The first page lists the first hundred notes and counts the rest.
        self.assertIn('<span class="note">and 200 more</span>', page)

class InputTests(TempDirTest):
    """Standard input, pipes and FIFOs give what the file itself gives."""

    EXAMPLE = os.path.join(SOURCE_DIR, "examples", "crlf-ctrl-z.sdr")

    def expected(self, fmt, name):
        result = run_levelview(["--format", fmt, self.EXAMPLE])
        return (result.returncode, result.stdout.replace(self.EXAMPLE.encode(), name.encode()),
                result.stderr.replace(self.EXAMPLE.encode(), name.encode()))

    def run_fed(self, args, data, **kwargs):
        return subprocess.run([LEVELVIEW] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=RUN_LIMIT_SECONDS, **kwargs)

    def feed(self, open_writer, data):
        """Writes the data on a thread of its own, as the other end of a pipe does."""
        def write():
            with open_writer() as f:
                f.write(data)
        thread = threading.Thread(target=write, daemon=True)
        thread.start()
        return thread

    def test_dash_pipes_and_fifos_give_what_the_file_gives(self):
        with open(self.EXAMPLE, "rb") as f:
            data = f.read()
        fifo = os.path.join(self.tmp, "level.fifo")
        os.mkfifo(fifo)
        for fmt in FORMATS:
            with self.subTest(format=fmt, input="-"):
                result = self.run_fed(["--format", fmt, "-"], data, input=data)
                self.assertEqual((result.returncode, result.stdout, result.stderr), self.expected(fmt, "-"))
            with self.subTest(format=fmt, input="process substitution"):
                read_end, write_end = os.pipe()
                thread = self.feed(lambda: os.fdopen(write_end, "wb"), data)
                name = "/dev/fd/%d" % read_end
                result = self.run_fed(["--format", fmt, name], data, pass_fds=(read_end,))
                os.close(read_end)
                thread.join(RUN_LIMIT_SECONDS)
                self.assertEqual((result.returncode, result.stdout, result.stderr), self.expected(fmt, name))
            with self.subTest(format=fmt, input="FIFO"):
                thread = self.feed(lambda: open(fifo, "wb"), data)
                result = self.run_fed(["--format", fmt, fifo], data)
                thread.join(RUN_LIMIT_SECONDS)
                self.assertEqual((result.returncode, result.stdout, result.stderr), self.expected(fmt, fifo))

    def test_standard_input_that_is_not_a_level_file_is_refused(self):
        result = self.run_fed(["-"], b"", input=b"just some notes\n")
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"-: not an SDR20 level file", result.stderr)


    def test_devices_and_sockets_are_not_read(self):
        sock = os.path.join(self.tmp, "level.sock")
        import socket
        server = socket.socket(socket.AF_UNIX)
        server.bind(sock)
        self.addCleanup(server.close)
        # {arguments, standard input, what it is}
        cases = [(["/dev/zero"], subprocess.DEVNULL, "/dev/zero: not a regular file or a pipe but a character device"),
                 (["--force", "/dev/zero"], subprocess.DEVNULL, "a character device"),
                 ([sock], subprocess.DEVNULL, "level.sock: not a regular file or a pipe but a socket")]
        with open("/dev/zero", "rb") as zero:
            cases.append((["-"], zero, "-: not a regular file or a pipe but a character device"))
            for args, stdin, message in cases:
                with self.subTest(args=args):
                    result = subprocess.run([LEVELVIEW] + args, stdin=stdin, stdout=subprocess.PIPE,
                                            stderr=subprocess.PIPE, timeout=RUN_LIMIT_SECONDS,
                                            env=dict(os.environ, TMPDIR=self.tmp))
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertIn(message, result.stderr.decode())
        self.assertEqual(sorted(os.listdir(self.tmp)), ["level.sock"])

    def test_a_pipe_without_the_tag_is_refused_on_its_first_line(self):
        # As `yes | levelview -`: the pipe never ends, so only its first line may be read.
        process = subprocess.Popen([LEVELVIEW, "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=dict(os.environ, TMPDIR=self.tmp))

        def write_until_refused():
            # The limit only keeps a broken levelview from filling the disk.
            deadline = time.monotonic() + RUN_LIMIT_SECONDS
            try:
                while time.monotonic() < deadline:
                    process.stdin.write(b"y\n" * 4096)
            except (BrokenPipeError, ValueError):
                pass
            else:
                process.stdin.close()

        thread = threading.Thread(target=write_until_refused, daemon=True)
        thread.start()
        try:
            # Not communicate(), which would write to standard input too.
            out, err = process.stdout.read(), process.stderr.read()
            process.wait(timeout=RUN_LIMIT_SECONDS)
        finally:
            if process.poll() is None:
                process.kill()
            process.stdout.close()
            process.stderr.close()
        thread.join(RUN_LIMIT_SECONDS)
        self.assertEqual(process.returncode, 1, err)
        self.assertIn(b"-: not an SDR20 level file", err)
        self.assertEqual(out, b"")

    def test_the_bytes_copied_from_a_pipe_show_on_the_progress_bar(self):
        # The input keeps coming until the bar shows what was copied; then it ends and is imported.
        with open(os.path.join(SOURCE_DIR, "examples", "plain-run.sdr"), "rb") as f:
            plain = f.read()
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 60, 0, 0))
        process = subprocess.Popen([LEVELVIEW, "-f", "csv", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=slave, env=dict(os.environ, TMPDIR=self.tmp), preexec_fn=default_sigint)
        os.close(slave)
        terminal = TerminalReader(master)
        notes = b"13NMnote\n" * 10000

        def feed():
            process.stdin.write(plain)
            # The limit only keeps a broken levelview from copying without end.
            deadline = time.monotonic() + RUN_LIMIT_SECONDS
            with terminal.changed:
                while b"MB copied" not in terminal.data and not terminal.done and time.monotonic() < deadline:
                    terminal.changed.release()
                    try:
                        process.stdin.write(notes)
                        process.stdin.flush()
                    finally:
                        terminal.changed.acquire()
            process.stdin.close()

        thread = threading.Thread(target=feed, daemon=True)
        thread.start()
        try:
            out = process.stdout.read()
            process.wait(timeout=RUN_LIMIT_SECONDS)
        finally:
            if process.poll() is None:
                process.kill()
            screen = terminal.close()
        thread.join(RUN_LIMIT_SECONDS)
        process.stdout.close()
        self.assertEqual(process.returncode, 0, screen)
        self.assertRegex(screen.decode(), r"-: \d+\.\d MB copied")
        self.assertEqual(out.count(b"\r\n"), 10)  # the header and the 9 points of plain-run.sdr


class ErrorTests(TempDirTest):
    """Clear messages and exit statuses; one bad file does not stop the others."""

    def setUp(self):
        super().setUp()
        self.not_sdr = os.path.join(self.tmp, "notes.txt")
        with open(self.not_sdr, "wb") as f:
            f.write(b"just some notes\n")
        self.empty = os.path.join(self.tmp, "empty.sdr")
        open(self.empty, "wb").close()

    def test_statuses_and_messages(self):
        missing = os.path.join(self.tmp, "missing.sdr")
        plain = "examples/plain-run.sdr"
        # {arguments, exit status, text on stderr, text on stdout}
        cases = [
            ([missing], 1, "missing.sdr: cannot read: No such file or directory", None),
            ([self.not_sdr], 1, "notes.txt: not an SDR20 level file", None),
            (["--force", self.not_sdr], 0, None, "0 runs"),
            (["--force", self.empty], 0, None, "(no runs)"),
            (["--force", missing], 1, "missing.sdr: cannot read: No such file or directory", None),
            ([self.tmp], 1, ": cannot read: Is a directory", None),
            ([plain, missing, "examples/paired-bffb.sdr"], 1, "missing.sdr: cannot read", '"CANAL BRIDGE'),
            (["--plugin", os.path.join(self.tmp, "none.so"), plain], 3,
             "cannot load the plug-in: " + os.path.join(self.tmp, "none.so"), None),
            (["--plugin", self.not_sdr, plain], 3, "cannot load the plug-in", None),
            (["--plugin", NOT_A_PLUGIN, plain], 3, "is not a Tolvaren plug-in: ", None),
            ([], 2, "no level file given", None),
            (["--frobnicate", plain], 2, "unknown option '--frobnicate'", None),
            (["--format", "xml", plain], 2, "unknown format 'xml'", None),
            (["--format"], 2, "option '--format' needs a value", None),
            (["--force=yes", plain], 2, "option '--force' takes no value", None),
            (["--encoding", "NO-SUCH-CODE-PAGE", plain], 2, "unknown encoding 'NO-SUCH-CODE-PAGE'", None),
            (["--", "--help"], 1, "--help: cannot read", None),
        ]
        for args, status, stderr, stdout in cases:
            with self.subTest(args=args):
                result = run_levelview(args)
                self.assertEqual(result.returncode, status, result.stderr)
                err = result.stderr.decode()
                if stderr is None:
                    self.assertEqual(err, "")
                else:
                    self.assertIn(stderr, err)
                    self.assertTrue(err.startswith("levelview: "), err)
                if stdout is not None:
                    self.assertIn(stdout, result.stdout.decode())

    def test_a_file_that_fails_is_an_error_object_in_json(self):
        result = run_levelview(["--format", "json", "examples/plain-run.sdr", "missing.sdr"])
        self.assertEqual(result.returncode, 1)
        objects = [strict_json(line) for line in result.stdout.decode().splitlines()]
        self.assertEqual(objects[-1], {"type": "error", "file": "missing.sdr",
                                       "message": "cannot read: No such file or directory"})

    def test_one_message_per_bad_file(self):
        result = run_levelview(["examples/plain-run.sdr", "missing.sdr", self.not_sdr, "examples/paired-bffb.sdr"])
        self.assertEqual(result.returncode, 1)
        self.assertEqual(len(result.stderr.decode().splitlines()), 2, result.stderr)
        out = result.stdout.decode()
        self.assertIn("examples/plain-run.sdr: 1 run", out)
        self.assertIn("examples/paired-bffb.sdr: 1 run", out)

    def test_help_describes_every_option(self):
        result = run_levelview(["--help"])
        self.assertEqual(result.returncode, 0)
        for option in ("--format", "--encoding", "--plugin", "--force", "--strict", "--help", "--version", "130"):
            self.assertIn(option, result.stdout.decode())

    def test_version_shows_the_plugin_as_it_reports_itself(self):
        result = run_levelview(["--version"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("plug-in: Tolvaren {FBF6D2A6-E644-4AE5-B3D2-527924E71D95}", result.stdout.decode())

    def test_a_closed_pipe_ends_levelview_as_it_ends_any_filter(self):
        # levelview ... | head: once the reader is gone, the first write ends it.
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            result = run_levelview(["examples/plain-run.sdr"], stdout=write_end)
        finally:
            os.close(write_end)
        self.assertEqual(result.returncode, -signal.SIGPIPE)

    def test_unwritable_output_fails(self):
        with open("/dev/full", "wb") as full:
            result = run_levelview(["examples/plain-run.sdr"], stdout=full)
        self.assertEqual(result.returncode, 1)
        self.assertIn("cannot write the output", result.stderr.decode())


class PathTests(TempDirTest):
    """Paths on the command line reach the plug-in as UTF-16."""

    def test_names_beyond_ascii_reach_the_plugin(self):
        # Two-byte, three-byte and four-byte (surrogate pair) characters.
        for name in ["niv\u00e5.sdr", "\u6c34\u6e96.sdr", "run \U0001d518\U0001f4cf.sdr"]:
            with self.subTest(name=name):
                path = os.path.join(self.tmp, name)
                shutil.copy(os.path.join(SOURCE_DIR, "examples", "plain-run.sdr"), path)
                result = run_levelview([path])
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("9 points", result.stdout.decode())

    def test_a_name_that_is_not_utf8_is_refused(self):
        path = os.path.join(os.fsencode(self.tmp), b"bad\xff.sdr")
        shutil.copy(os.path.join(SOURCE_DIR, "examples", "plain-run.sdr"), path)
        result = subprocess.run([LEVELVIEW, path], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=RUN_LIMIT_SECONDS)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"not valid UTF-8", result.stderr)

    def test_default_plugin_is_found_beside_the_executable(self):
        # From another folder and through a symbolic link.
        link = os.path.join(self.tmp, "lv")
        os.symlink(LEVELVIEW, link)
        example = os.path.join(SOURCE_DIR, "examples", "plain-run.sdr")
        result = subprocess.run([link, example], cwd=self.tmp, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=RUN_LIMIT_SECONDS)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_plugin_path_without_a_slash_names_a_file_here(self):
        build_dir = os.path.dirname(LEVELVIEW)
        example = os.path.join(SOURCE_DIR, "examples", "plain-run.sdr")
        result = run_levelview(["--plugin", "tolvaren.so", example], cwd=build_dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        result = run_levelview(["--plugin", "tolvaren.so", example], cwd=self.tmp)
        self.assertEqual(result.returncode, 3)
        self.assertIn("./tolvaren.so", result.stderr.decode())


class CancelTests(unittest.TestCase):
    """Ctrl-C (a real SIGINT) during an import.

    The imports come from a test plug-in whose import runs until levelview
    cancels it, so the signal always lands while an import is under way: no
    test here depends on how fast the machine is.
    """

    def start(self, args, stderr, pass_fds=(), env=None, stdin=None):
        return subprocess.Popen([LEVELVIEW, "--plugin", ENDLESS_PLUGIN] + args, cwd=SOURCE_DIR, stdin=stdin,
                                stdout=subprocess.PIPE, stderr=stderr, pass_fds=pass_fds, env=env,
                                preexec_fn=default_sigint)

    def test_ctrl_c_during_the_writing_leaves_whole_records(self):
        # The test plug-in delivers sights for as long as the import runs, and
        # levelview writes them as they come: once output has arrived, the
        # signal lands while output is being written.
        env = dict(os.environ, TOLVAREN_TEST_ENDLESS_POINTS="1")
        for fmt in ("json", "csv", "table"):
            with self.subTest(format=fmt):
                process = self.start(["--format", fmt, "examples/plain-run.sdr", "examples/paired-bffb.sdr"],
                                     subprocess.PIPE, env=env)
                try:
                    first = process.stdout.read1(1 << 16)
                    process.send_signal(signal.SIGINT)
                    rest, err = process.communicate(timeout=RUN_LIMIT_SECONDS)
                finally:
                    if process.poll() is None:
                        process.kill()
                out = first + rest
                self.assertEqual(process.returncode, 130, err)
                self.assertIn(b"plain-run.sdr: import cancelled (Ctrl-C)", err)
                self.assertIn(b"1 more file(s) not imported", err)
                if fmt == "json":
                    self.assertTrue(out.endswith(b"\n"))
                    objects = [strict_json(line) for line in out.decode().splitlines()]
                    self.assertEqual((objects[-1]["type"], objects[-1]["cancelled"]), ("file_summary", True))
                    self.assertGreater(objects[-1]["points"], 1)
                    self.assertEqual(sum(o["type"] in ("point", "sight") for o in objects), objects[-1]["points"])
                elif fmt == "csv":
                    self.assertTrue(out.endswith(b"\r\n"))
                    rows = list(csv.reader(io.StringIO(out.decode(), newline="")))
                    self.assertGreater(len(rows), 2)
                    self.assertEqual({len(row) for row in rows}, {21})
                    self.assertIn('A,"B', {row[7] for row in rows})
                else:
                    self.assertTrue(out.endswith(b": what is shown is incomplete.\n"), out[-200:])

    def test_a_setup_cut_short_by_ctrl_c_is_no_misfit(self):
        # The test plug-in sends a sight on every line, labelled as the file's line says: a back sight on
        # line 2, then intermediates, so that the set-up is open when the import is cancelled.
        tmpdir = tempfile.mkdtemp(prefix="levelview-test-")
        self.addCleanup(shutil.rmtree, tmpdir, ignore_errors=True)
        path = sdr_file(tmpdir, "open.sdr", [HEADER, sight(b"TP1", b"1.2345", b"25.5", b"BS")] +
                        [sight(b"TP1", b"1.2345", b"25.5", b"IS")] * 1000)
        ready_read, ready_write = os.pipe()
        env = dict(os.environ, TOLVAREN_TEST_ENDLESS_POINTS="1", TOLVAREN_TEST_READY_FD=str(ready_write))
        process = self.start(["--format", "json", path], subprocess.PIPE, pass_fds=(ready_write,), env=env)
        os.close(ready_write)
        try:
            with os.fdopen(ready_read, "rb") as ready:
                self.assertEqual(ready.readline(), b"importing\n")
            process.send_signal(signal.SIGINT)
            out, err = process.communicate(timeout=RUN_LIMIT_SECONDS)
        finally:
            if process.poll() is None:
                process.kill()
        self.assertEqual(process.returncode, 130, err)
        objects = [strict_json(line) for line in out.decode().splitlines()]
        warnings = [o["message"] for o in objects if o["type"] == "warning"]
        self.assertEqual([w for w in warnings if "has no fore sight" in w], [])
        self.assertEqual(objects[-1]["warnings"], len(warnings))
        summary = [o for o in objects if o["type"] == "summary"][0]
        self.assertEqual((summary["complete"], summary["misclosure"]), (False, None))

    def test_a_second_ctrl_c_ends_at_once(self):
        # Standard output is a pipe nobody reads: once it is full levelview
        # cannot finish, so the first Ctrl-C cannot end it; the second does.
        # The input comes through standard input, whose private copy must not
        # outlive levelview.
        tmpdir = tempfile.mkdtemp(prefix="levelview-test-")
        self.addCleanup(shutil.rmtree, tmpdir, ignore_errors=True)
        ready_read, ready_write = os.pipe()
        env = dict(os.environ, TOLVAREN_TEST_ENDLESS_POINTS="1", TOLVAREN_TEST_READY_FD=str(ready_write),
                   TMPDIR=tmpdir)
        with open(os.path.join(SOURCE_DIR, "examples", "plain-run.sdr"), "rb") as stdin:
            process = self.start(["--format", "json", "-"], subprocess.PIPE, pass_fds=(ready_write,), env=env,
                                 stdin=stdin)
        os.close(ready_write)
        try:
            with os.fdopen(ready_read, "rb") as ready:
                self.assertEqual(ready.readline(), b"importing\n")
            capacity = fcntl.fcntl(process.stdout.fileno(), 1032)  # F_GETPIPE_SZ
            wait_until(lambda: pipe_bytes(process.stdout.fileno()) >= capacity, "a full output pipe")
            process.send_signal(signal.SIGINT)
            wait_until(lambda: not catches_sigint(process.pid), "the first SIGINT handled")
            process.send_signal(signal.SIGINT)
            process.wait(timeout=RUN_LIMIT_SECONDS)
        finally:
            if process.poll() is None:
                process.kill()
            process.stdout.close()
            process.stderr.close()
        self.assertEqual(process.returncode, -signal.SIGINT)
        self.assertEqual(os.listdir(tmpdir), [])

    def test_ctrl_c_in_a_terminal_cancels_with_partial_output(self):
        # stderr is a terminal, so the progress bar shows; it shows only while
        # the import runs, and the import runs until it is cancelled.
        master, slave = pty.openpty()
        process = self.start(["--format", "json", "examples/plain-run.sdr", "examples/paired-bffb.sdr"], slave)
        os.close(slave)
        terminal = TerminalReader(master)
        try:
            terminal.wait_for(b"%", RUN_LIMIT_SECONDS)
            process.send_signal(signal.SIGINT)
            out, _ = process.communicate(timeout=RUN_LIMIT_SECONDS)
        finally:
            if process.poll() is None:
                process.kill()
            screen = terminal.close()

        self.assertEqual(process.returncode, 130, screen)
        objects = [strict_json(line) for line in out.decode().splitlines()]
        summary = objects[-1]
        self.assertTrue(summary["cancelled"])
        self.assertGreater(summary["lines"], 0)
        self.assertEqual(summary["points"], 1)
        # The file, its run, the run's starting point, the run's summary, the file's (the test
        # plug-in does not read the file, so levelview may warn about the lines it names).
        self.assertEqual([o["type"] for o in objects if o["type"] != "warning"],
                         ["file", "run", "point", "summary", "file_summary"])
        self.assertEqual({o["file"] for o in objects}, {"examples/plain-run.sdr"})  # the second was skipped
        text = screen.decode()
        self.assertIn("plain-run.sdr [", text)
        self.assertIn("\x1b[K", text)  # the bar was erased
        self.assertIn("plain-run.sdr: import cancelled (Ctrl-C) after line %d" % summary["lines"], text)
        self.assertIn("1 more file(s) not imported", text)

    def test_ctrl_c_without_a_terminal_cancels_without_a_progress_bar(self):
        ready_read, ready_write = os.pipe()
        env = dict(os.environ, TOLVAREN_TEST_READY_FD=str(ready_write))
        process = self.start(["examples/plain-run.sdr"], subprocess.PIPE, pass_fds=(ready_write,), env=env)
        os.close(ready_write)
        try:
            with os.fdopen(ready_read, "rb") as ready:
                self.assertEqual(ready.readline(), b"importing\n")
            process.send_signal(signal.SIGINT)
            out, err = process.communicate(timeout=RUN_LIMIT_SECONDS)
        finally:
            if process.poll() is None:
                process.kill()
        self.assertEqual(process.returncode, 130, err)
        self.assertIn(b"Import cancelled after line", out)
        self.assertIn(b"BM01", out)
        self.assertIn(b"plain-run.sdr: import cancelled (Ctrl-C)", err)
        self.assertNotIn(b"importing", err)


def wait_until(condition, what):
    """Waits for a condition that levelview is bound to reach; the limit only
    keeps a broken levelview from hanging the test."""
    deadline = time.monotonic() + RUN_LIMIT_SECONDS
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("no %s within %d s" % (what, RUN_LIMIT_SECONDS))
        time.sleep(0.001)


def pipe_bytes(fd):
    """Bytes waiting in a pipe."""
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


def catches_sigint(pid):
    """Whether the process has a handler for SIGINT (from /proc)."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("SigCgt:"):
                return int(line.split()[1], 16) & (1 << (signal.SIGINT - 1)) != 0
    return False


class ProgressTests(TempDirTest):
    """The progress bar on a terminal of a given width, drawn while the test
    plug-in's import runs (until Ctrl-C)."""

    @staticmethod
    def bar_pieces(screen):
        """What each redraw left on the line: the text between line starts,
        without the erase sequence, for the pieces that are the bar."""
        pieces = re.split(r"[\r\n]", screen.decode("utf-8", "replace").replace("\x1b[K", ""))
        return [piece for piece in pieces if piece.endswith("%")]

    def test_the_bar_fits_the_terminal_and_follows_its_width(self):
        path = os.path.join(self.tmp, "a-level-file-with-a-name-far-longer-than-forty-columns.sdr")
        shutil.copy(os.path.join(SOURCE_DIR, "examples", "plain-run.sdr"), path)
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 40, 0, 0))
        process = subprocess.Popen([LEVELVIEW, "--plugin", ENDLESS_PLUGIN, path], stdout=subprocess.PIPE,
                                   stderr=slave, preexec_fn=default_sigint)
        os.close(slave)
        terminal = TerminalReader(master)
        try:
            terminal.wait_for(b"%", RUN_LIMIT_SECONDS)
            # Wider: levelview learns it from SIGWINCH (sent here, since the
            # terminal is not levelview's controlling one).
            fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 72, 0, 0))
            process.send_signal(signal.SIGWINCH)
            terminal.wait_until(lambda data: any(len(p) > 40 for p in self.bar_pieces(data)), RUN_LIMIT_SECONDS)
            process.send_signal(signal.SIGINT)
            process.communicate(timeout=RUN_LIMIT_SECONDS)
        finally:
            if process.poll() is None:
                process.kill()
            screen = terminal.close()
        self.assertEqual(process.returncode, 130, screen)
        pieces = self.bar_pieces(screen)
        narrow = [p for p in pieces if len(p) <= 40]
        wide = [p for p in pieces if len(p) > 40]
        self.assertTrue(narrow and wide, pieces)
        for piece in narrow:
            self.assertLess(len(piece), 40, piece)  # the last column stays free, so nothing wraps
            self.assertRegex(piece, r"^\.\.\.[-a-z]+\.sdr \[[#-]{10,}\] +\d+%$")
        for piece in wide:
            self.assertLess(len(piece), 72, piece)
        self.assertGreater(screen.rfind(b"\r\x1b[K"), screen.rfind(b"%"), "the bar was not erased")


class TerminalReader:
    """Reads everything a program writes to a pseudo-terminal, on a thread of
    its own, so that the program never blocks on a full terminal."""

    def __init__(self, master):
        self.master = master
        self.data = b""
        self.changed = threading.Condition()
        self.done = False
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        while True:
            try:
                chunk = os.read(self.master, 4096)
            except OSError:  # the terminal's other end is closed
                chunk = b""
            with self.changed:
                if not chunk:
                    self.done = True
                    self.changed.notify_all()
                    return
                self.data += chunk
                self.changed.notify_all()

    def wait_for(self, wanted, limit_seconds):
        with self.changed:
            if not self.changed.wait_for(lambda: wanted in self.data or self.done, timeout=limit_seconds):
                raise AssertionError("no %r within %d s; got %r" % (wanted, limit_seconds, self.data))
            if wanted not in self.data:
                raise AssertionError("terminal closed before %r; got %r" % (wanted, self.data))

    def wait_until(self, condition, limit_seconds):
        """Waits until condition(everything written so far) holds."""
        with self.changed:
            if not self.changed.wait_for(lambda: condition(self.data) or self.done, timeout=limit_seconds):
                raise AssertionError("condition not met within %d s; got %r" % (limit_seconds, self.data))

    def close(self):
        """Waits until the program's end closes the terminal; returns all it wrote."""
        self.thread.join(RUN_LIMIT_SECONDS)
        os.close(self.master)
        return self.data


def update_golden():
    os.makedirs(GOLDEN_DIR, exist_ok=True)
    for example in EXAMPLES:
        for fmt, suffix in FORMATS.items():
            result = run_levelview(CONTROL + ["--format", fmt, "examples/%s.sdr" % example])
            with open(os.path.join(GOLDEN_DIR, "%s.%s" % (example, suffix)), "wb") as f:
                f.write(result.stdout)
    for fmt, suffix in DOUBLE_RUN_FORMATS.items():
        with open(os.path.join(GOLDEN_DIR, "double-run." + suffix), "wb") as f:
            f.write(double_run_output(fmt)[1])


def main():
    global LEVELVIEW, NOT_A_PLUGIN, ENDLESS_PLUGIN
    parser = argparse.ArgumentParser()
    parser.add_argument("--levelview", required=True)
    parser.add_argument("--not-a-plugin")
    parser.add_argument("--endless-plugin")
    parser.add_argument("--update-golden", action="store_true")
    args, rest = parser.parse_known_args()
    LEVELVIEW = os.path.abspath(args.levelview)
    NOT_A_PLUGIN = args.not_a_plugin and os.path.abspath(args.not_a_plugin)
    ENDLESS_PLUGIN = args.endless_plugin and os.path.abspath(args.endless_plugin)
    if args.update_golden:
        update_golden()
        return
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
