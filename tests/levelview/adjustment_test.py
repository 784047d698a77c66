#!/usr/bin/env python3
"""levelview --adjust run as a user runs it, through the real plug-in, on
published networks rebuilt as level files (tests/levelview/data): each run
is one observation, one set-up whose readings and distances give exactly
the published height difference and length.

Usage: adjustment_test.py --levelview BUILD/levelview [TestClass ...]
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DATA = "tests/levelview/data/"
LEVELVIEW = None
RUN_LIMIT_SECONDS = 120


def run_levelview(args):
    return subprocess.run([LEVELVIEW] + args, cwd=SOURCE_DIR, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=RUN_LIMIT_SECONDS)


def strict_json(line):
    def refuse(constant):
        raise ValueError("not JSON: " + constant)

    return json.loads(line, parse_constant=refuse)


def adjust_json(args):
    result = run_levelview(["--adjust", "--format", "json"] + args)
    objects = [strict_json(line) for line in result.stdout.decode().splitlines()]
    points = {o["name"]: o for o in objects if o["type"] == "adjusted_point"}
    observations = [o for o in objects if o["type"] == "adjusted_observation"]
    summary = [o for o in objects if o["type"] == "adjustment"]
    return result, objects, points, observations, summary


# (file, options, {point: (height m, sd mm)}, m0/sigma0 or None, test passed)
PUBLISHED = [
    # Ghilani, Adjustment Computations, 5th ed., Example 12.6; each
    # observation's sigma realised as a length of sigma^2 km with --sigma 1.
    ("ghilani-12-6.sdr", ["--sigma", "1", "--known", "A=437.596"],
     {"B": (448.1087, 2.30), "C": (453.4685, 2.64), "D": (444.9436, 1.76)}, 0.651, True),
    # Niemeier, Ausgleichungsrechnung, 2nd ed., pp. 153-156.
    ("niemeier-153.sdr", ["--sigma", "1", "--known", "6=67.228"],
     {"1": (68.9235, 3.12), "2": (60.7153, 2.60), "3": (63.1938, 1.97), "4": (56.2838, 2.63),
      "5": (44.3226, 2.30)}, None, False),
]


class PublishedNetworkTests(unittest.TestCase):
    def test_published_heights_standard_deviations_and_global_test(self):
        for name, options, expected, ratio, passed in PUBLISHED:
            with self.subTest(network=name):
                result, _, points, observations, summary = adjust_json(options + [DATA + name])
                self.assertEqual(result.returncode, 0, result.stderr)
                for point, (height, sd) in expected.items():
                    self.assertEqual(round(points[point]["height"], 4), height, point)
                    self.assertEqual(round(points[point]["sd_mm"], 2), sd, point)
                    self.assertFalse(points[point]["known"])
                self.assertEqual(len(summary), 1)
                self.assertEqual(summary[0]["unknowns"], len(expected))
                self.assertEqual(summary[0]["observations"], len(observations))
                self.assertEqual(summary[0]["redundancy"], len(observations) - len(expected))
                if ratio is not None:
                    self.assertEqual(round(summary[0]["m0_aposteriori_mm"] / summary[0]["sigma_apriori_mm"], 3), ratio)
                self.assertIs(summary[0]["chi2_passed"], passed)

    def test_runs_points_carry_their_adjusted_heights(self):
        _, objects, points, _, _ = adjust_json(PUBLISHED[0][1] + [DATA + PUBLISHED[0][0]])
        sights = [o for o in objects if o["type"] == "sight"]
        self.assertTrue(sights)
        for sight in sights:
            self.assertEqual(sight["adjusted_height"], round(points[sight["name"]]["height"], 4), sight)

    def test_table_and_html_show_the_verdict(self):
        for fmt, verdict in [("table", "passed"), ("html", "passed")]:
            with self.subTest(format=fmt):
                result = run_levelview(["--adjust", "--format", fmt] + PUBLISHED[0][1] + [DATA + PUBLISHED[0][0]])
                text = result.stdout.decode()
                self.assertIn("Adjustment of the network", text)
                self.assertIn("m0/sigma0 = 0.651", text)
                self.assertIn(verdict, text)
        html = run_levelview(["--adjust", "--format", "html"] + PUBLISHED[1][1] + [DATA + PUBLISHED[1][0]])
        self.assertIn("FAILED", html.stdout.decode())
        self.assertIn("<svg class=\"residuals\"", html.stdout.decode())


class TempDirTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="levelview-adjust-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)


HEADER = b"00NMSDR20 V04-05.02    14-May-24 08:41 113111"


def sight(name, reading, distance, label):
    """A sight record: name in columns 5-8, values in 9-18 and 19-28, label from 29."""
    return b"63NM" + name.ljust(4) + reading.rjust(10) + distance.rjust(10) + label


def run_lines(name, start, start_height, back, fore, to, half_length):
    return [b"10NM" + name, b"61NM" + start.ljust(4) + b" " * 16 + start_height.rjust(10),
            sight(start, back, half_length, b"BS"), sight(to, fore, half_length, b"FS")]


class ResultFileTests(TempDirTest):
    def test_heights_out_holds_the_next_adjustment(self):
        heights = os.path.join(self.tmp, "heights.csv")
        first = run_levelview(["--adjust", "--heights-out", heights] + PUBLISHED[0][1] + [DATA + PUBLISHED[0][0]])
        self.assertEqual(first.returncode, 0, first.stderr)
        with open(heights, "rb") as f:
            rows = f.read().split(b"\r\n")
        self.assertEqual(rows[0], b"name,height,sd_mm")
        # A run from B to a new point E, B held at its adjusted height.
        level = os.path.join(self.tmp, "next.sdr")
        with open(level, "wb") as f:
            f.write(b"\n".join([HEADER] + run_lines(b"B-E", b"B", b"448.1", b"1.700", b"1.200", b"E", b"50")) + b"\n")
        _, _, points, _, _ = adjust_json(["--control", heights, level])
        self.assertAlmostEqual(points["E"]["height"], points["B"]["height"] + 0.5, places=9)
        self.assertEqual(round(points["B"]["height"], 4), 448.1087)
        self.assertTrue(points["B"]["known"])

    def test_gama_xml_is_written(self):
        document = os.path.join(self.tmp, "network.xml")
        result = run_levelview(["--adjust", "--gama-xml", document] + PUBLISHED[0][1] + [DATA + PUBLISHED[0][0]])
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(document) as f:
            text = f.read()
        self.assertEqual(text.count("<dh "), 6)
        self.assertIn('fix="z"', text)

    def test_a_part_without_a_known_height_is_named_and_counts_for_strict(self):
        level = os.path.join(self.tmp, "parts.sdr")
        lines = [HEADER] + run_lines(b"A-B", b"A", b"100", b"1.600", b"1.100", b"B", b"40")
        lines += run_lines(b"X-Y", b"X", b"50", b"1.300", b"1.400", b"Y", b"30")
        with open(level, "wb") as f:
            f.write(b"\n".join(lines) + b"\n")
        result, _, points, _, _ = adjust_json(["--known", "A=100", level])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"warning: not adjusted, no known height is reached from X, Y", result.stderr)
        self.assertAlmostEqual(points["B"]["height"], 100.5, places=9)
        self.assertIsNone(points["X"]["height"])
        strict = run_levelview(["--adjust", "--strict", "--known", "A=100", level])
        self.assertEqual(strict.returncode, 4)


class SpreadTests(TempDirTest):
    def test_a_run_between_two_known_points_spreads_its_misclosure_by_distance(self):
        # A (100.000) to B measured 0.000, known +0.006: set-up 1 (100 m)
        # takes 4 mm, set-up 2 (50 m) 2 mm; the intermediate P keeps its
        # 0.200 m above TP1.
        level = os.path.join(self.tmp, "spread.sdr")
        lines = [HEADER] + run_lines(b"A-B", b"A", b"100.000", b"1.500", b"1.400", b"TP1", b"50.000")
        lines += [sight(b"TP1", b"1.200", b"25.000", b"BS"), sight(b"P", b"1.000", b"10.000", b"IS"),
                  sight(b"B", b"1.300", b"25.000", b"FS")]
        with open(level, "wb") as f:
            f.write(b"\n".join(lines) + b"\n")
        _, objects, points, observations, _ = adjust_json(["--known", "A=100", "--known", "B=100.006", level])
        self.assertEqual(len(observations), 1)
        self.assertAlmostEqual(observations[0]["residual_mm"], 6.0, places=6)
        heights = [(o["name"], o["adjusted_height"]) for o in objects if o["type"] in ("point", "sight")]
        self.assertEqual(heights, [("A", 100.0), ("A", 100.0), ("TP1", 100.104), ("TP1", 100.104), ("P", 100.304),
                                   ("B", 100.006)])


class OptionTests(unittest.TestCase):
    def test_mistakes_are_command_line_mistakes(self):
        for args in [["--adjust", "--sigma", "0"], ["--adjust", "--sigma", "x"], ["--adjust", "--weight", "km"],
                     ["--adjust", "--confidence", "1"], ["--adjust", "--critical", "-1"], ["--sigma", "2"],
                     ["--heights-out", "h.csv"], ["--adjust", "--tolerance", "0"]]:
            with self.subTest(args=args):
                result = run_levelview(args + ["examples/plain-run.sdr"])
                self.assertEqual(result.returncode, 2, result.stderr)


def main():
    global LEVELVIEW
    parser = argparse.ArgumentParser()
    parser.add_argument("--levelview", required=True)
    args, rest = parser.parse_known_args()
    LEVELVIEW = os.path.abspath(args.levelview)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
