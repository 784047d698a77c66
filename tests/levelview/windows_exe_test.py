#!/usr/bin/env python3
"""Runs the MinGW-built levelview.exe under Wine and checks what it prints.

Usage:
  windows_exe_test.py --wine WINE64 --levelview BUILD-WINDOWS/levelview.exe [TestClass ...]

The examples give, in every format, the bytes of the golden files that
levelview_test.py checks the Linux build against, with the same command
lines. Further tests: a file and a control file with non-ASCII names, the
same file from standard input (a file and a pipe), Ctrl-C while a pipe is
copied, the code pages that --encoding names, and the messages of what this
build leaves out. Wine runs in the prefix that WINEPREFIX names, which the
caller has made.
"""

import argparse
import concurrent.futures
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import levelview_test as linux  # noqa: E402  (the examples, formats and command lines)

WINE = None
LEVELVIEW = None
# The Unix path of Windows' temporary folder (%TMP%) in the prefix.
WINDOWS_TEMP = None
# Wine converts the arguments from the Unix side's encoding: UTF-8 here.
ENV = dict(os.environ, LC_ALL="C.UTF-8")
# Every wait on Wine is bounded; none of these is a measure of speed.
RUN_LIMIT_SECONDS = 120
NAME = "H\u00f6he-Lauf.sdr"
CONTROL_NAME = "H\u00f6hen-Festpunkte.csv"


def run(args, cwd=linux.SOURCE_DIR, stdin=subprocess.DEVNULL, data=None):
    return subprocess.run([WINE, LEVELVIEW] + args, cwd=cwd, env=ENV, stdin=stdin, input=data,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=RUN_LIMIT_SECONDS)


def wine_output(args):
    return subprocess.run([WINE] + args, env=ENV, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, timeout=RUN_LIMIT_SECONDS, check=True).stdout.decode().strip()


def temporary_copies():
    """levelview's copies of standard input and pipes in %TMP%, left there
    by any program so far."""
    return set(n for n in os.listdir(WINDOWS_TEMP) if n.lower().startswith("lvw"))


def golden(example, suffix):
    with open(os.path.join(linux.GOLDEN_DIR, "%s.%s" % (example, suffix)), "rb") as f:
        return f.read()


class GoldenTests(unittest.TestCase):
    """Each format of each example, byte for byte as on Linux."""

    def test_examples_match_golden_files(self):
        cases = [(example, fmt, suffix) for example in linux.EXAMPLES for fmt, suffix in linux.FORMATS.items()]
        # Each run waits mostly on Wine's start: four at a time.
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            results = list(pool.map(
                lambda case: run(linux.CONTROL + ["--format", case[1], "examples/%s.sdr" % case[0]]), cases))
        for (example, fmt, suffix), result in zip(cases, results):
            with self.subTest(example=example, format=fmt):
                self.assertEqual(result.returncode, 0, result.stderr)
                warned = [line.split(": warning: ")[0] for line in result.stderr.decode().splitlines()]
                self.assertEqual(sorted(warned), ["examples/%s.sdr:%d" % (example, n)
                                                  for n in linux.EXAMPLE_WARNINGS.get(example, [])])
                self.assertEqual(result.stdout, golden(example, suffix))


    def test_the_double_run_example_matches_its_golden_files_html_included(self):
        # The report's date from SOURCE_DATE_EPOCH, as the Linux test makes them.
        version = run(["--version"]).stdout.decode().split()[1].rstrip(",")
        for fmt, suffix in linux.DOUBLE_RUN_FORMATS.items():
            with self.subTest(format=fmt):
                result = subprocess.run([WINE, LEVELVIEW, "--format", fmt] + linux.DOUBLE_RUN_ARGS,
                                        cwd=linux.SOURCE_DIR, env=dict(ENV, SOURCE_DATE_EPOCH="1717520400"),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        timeout=RUN_LIMIT_SECONDS)
                self.assertEqual(result.returncode, 0, result.stderr)
                shown = result.stdout.replace(b"levelview " + version.encode(), b"levelview VERSION")
                self.assertEqual(shown, golden("double-run", suffix))


class PathTests(unittest.TestCase):
    """Names beyond ASCII, and standard input."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="levelview-exe-test-")
        shutil.copy(os.path.join(linux.SOURCE_DIR, "examples", "plain-run.sdr"), os.path.join(self.tmp, NAME))
        shutil.copy(os.path.join(linux.SOURCE_DIR, "examples", "benchmarks.csv"), os.path.join(self.tmp, CONTROL_NAME))

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def expected(self, suffix, shown_name):
        text = golden("plain-run", suffix).replace(b"examples/plain-run.sdr", shown_name.encode())
        return text.replace(b"examples/benchmarks.csv", CONTROL_NAME.encode())

    def test_a_file_and_a_control_file_with_non_ascii_names(self):
        for fmt, suffix in linux.FORMATS.items():
            with self.subTest(format=fmt):
                result = run(["--control", CONTROL_NAME, "--format", fmt, NAME], cwd=self.tmp)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, self.expected(suffix, NAME))

    def test_standard_input_from_a_file_and_from_a_pipe(self):
        with open(os.path.join(self.tmp, NAME), "rb") as f:
            data = f.read()
        copies = temporary_copies()
        for fmt, suffix in linux.FORMATS.items():
            with self.subTest(format=fmt, stdin="file"):
                with open(os.path.join(self.tmp, NAME), "rb") as f:
                    result = run(["--control", CONTROL_NAME, "--format", fmt, "-"], cwd=self.tmp, stdin=f)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, self.expected(suffix, "-"))
            with self.subTest(format=fmt, stdin="pipe"):
                result = run(["--control", CONTROL_NAME, "--format", fmt, "-"], cwd=self.tmp, stdin=None, data=data)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, self.expected(suffix, "-"))
        # The temporary copies are gone with levelview.
        self.assertEqual(temporary_copies() - copies, set())

    def test_standard_input_without_the_tag_is_refused(self):
        result = run(["-"], cwd=self.tmp, stdin=None, data=b"no level file\n" * 100)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"-: not an SDR20 level file", result.stderr)

    def test_a_missing_file_and_a_folder(self):
        result = run(["Fehlt-\u00e4.sdr", "."], cwd=self.tmp)
        self.assertEqual(result.returncode, 1)
        self.assertIn("Fehlt-\u00e4.sdr: cannot read".encode(), result.stderr)
        result = run(["--control", ".", NAME], cwd=self.tmp)
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"--control .: not a regular file but a folder", result.stderr)


class CancelTests(unittest.TestCase):
    """Ctrl-C, which Wine hands to the console's control handlers as SIGINT."""

    def test_ctrl_c_while_standard_input_is_copied(self):
        copies = temporary_copies()
        process = subprocess.Popen([WINE, LEVELVIEW, "-f", "csv", "-"], cwd=linux.SOURCE_DIR, env=ENV,
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        copying = threading.Event()

        def feed():
            # The input never ends; once more has gone in than a pipe holds,
            # levelview is copying it.
            line = linux.sight(b"TP1", b"1.5", b"10", b"IS") + b"\n"
            block = line * 10000
            written = 0
            try:
                process.stdin.write(linux.HEADER + b"\n")
                while True:
                    process.stdin.write(block)
                    written += len(block)
                    if written > 8 << 20:
                        copying.set()
            except OSError:
                copying.set()

        threading.Thread(target=feed, daemon=True).start()
        self.assertTrue(copying.wait(RUN_LIMIT_SECONDS))
        process.send_signal(signal.SIGINT)
        out, err = process.communicate(timeout=RUN_LIMIT_SECONDS)
        self.assertEqual(process.returncode, 130, err)
        # Wine may end the read that SIGINT interrupts as the input's end,
        # before its handler has run: the import then stops at its start.
        self.assertRegex(err, rb"levelview: -: (reading cancelled|import cancelled \(Ctrl-C\) after line 0;)")
        # Nothing of the input was imported: at most CSV's header row.
        self.assertIn(out.count(b"\r\n"), (0, 1))
        self.assertTrue(out == b"" or out.endswith(b"\r\n"), out)
        self.assertEqual(temporary_copies() - copies, set())


class EncodingTests(unittest.TestCase):
    """The names of --encoding as the system's code pages."""

    def test_point_names_in_each_code_page(self):
        tmp = tempfile.mkdtemp(prefix="levelview-exe-test-")
        self.addCleanup(shutil.rmtree, tmp, True)
        names = [b"\xc5S", b"A\x80", b" B", b"TP1", b"\x84\x94", b"\x81\x8d"]
        path = linux.sdr_file(tmp, "points.sdr", [linux.HEADER, linux.run_start(b"BM01", b"1.5"), b"62NM    1"] +
                              [linux.sight(n, b"1.5", b"10", b"IS") for n in names])
        # What the code pages make of the names, by Python's tables, with
        # U+FFFD for a byte that the code page leaves undefined (as glibc's
        # iconv); UTF-8 has U+FFFD for each byte that starts no character.
        cases = [([], "cp1252"), (["--encoding", "windows-1252"], "cp1252"), (["--encoding", "ISO-8859-1"], "latin-1"),
                 (["--encoding", "CP850"], "cp850"), (["--encoding", "ibm437"], "cp437"),
                 (["--encoding", "Latin9"], "iso8859-15")]
        cases = [(args, [n.decode(codec, errors="replace") for n in names]) for args, codec in cases]
        cases.append((["--encoding", "UTF-8"], ["\ufffdS", "A\ufffd", " B", "TP1", "\ufffd\ufffd", "\ufffd\ufffd"]))
        for args, want in cases:
            with self.subTest(args=args):
                result = run(args + ["-f", "json", path])
                self.assertEqual(result.returncode, 0, result.stderr)
                objects = map(json.loads, result.stdout.decode("utf-8").splitlines())
                sights = [o for o in objects if o["type"] == "sight"]
                self.assertEqual([o["name"] for o in sights], want)

    def test_an_unknown_encoding_is_a_usage_error(self):
        result = run(["--encoding", "NO-SUCH-CODE-PAGE", "examples/plain-run.sdr"])
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"unknown encoding 'NO-SUCH-CODE-PAGE'", result.stderr)


class BuildTests(unittest.TestCase):
    """What this build is: its plug-in beside it, and no adjustment."""

    def test_version_names_the_dll_beside_it(self):
        result = run(["--version"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stdout.decode(), r"library: .*\\tolvaren\.dll\n")

    def test_adjust_says_this_build_has_none(self):
        result = run(["--adjust", "--control", "examples/benchmarks.csv", "examples/network/north.sdr"])
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stdout, b"")
        self.assertIn(b"this build of levelview has no network adjustment", result.stderr)


def main():
    global WINE, LEVELVIEW, WINDOWS_TEMP
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", required=True)
    parser.add_argument("--levelview", required=True)
    args, rest = parser.parse_known_args()
    WINE = args.wine
    LEVELVIEW = os.path.abspath(args.levelview)
    # The first program in a prefix starts Wine's own background processes,
    # which inherit its standard output and error and keep them open as long
    # as the server lives: they start here, with output nowhere, so that
    # each test's run ends when levelview ends.
    subprocess.run([WINE, LEVELVIEW, "--version"], env=ENV, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=RUN_LIMIT_SECONDS)
    WINDOWS_TEMP = wine_output(["winepath.exe", "-u", wine_output(["cmd.exe", "/c", "echo %TMP%"])])
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=1)


if __name__ == "__main__":
    main()
