#!/usr/bin/env python3
"""levelview --landxml run as a user runs it, through the real plug-in: the
documents of the examples read back with an XML parser and compared with
levelview's JSON Lines output of the same files, digit for digit, and (the
schema tests) validated by xmllint against the LandXML 1.2 schema.

The schema is the one given by --schema, or by the environment variable
TOLVAREN_LANDXML_SCHEMA. Without it or without xmllint the schema tests are
skipped (exit status 77), except under CI=true, where they fail.

Usage: landxml_test.py --levelview BUILD/levelview [--schema XSD] [TestClass ...]
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
LEVELVIEW = None
SCHEMA = None
RUN_LIMIT_SECONDS = 120
NS = {"x": "http://www.landxml.org/schema/LandXML-1.2"}
CONTROL_FILES = ["examples/benchmarks.csv", "examples/double-run/benchmarks.csv"]
CONTROL = [argument for path in CONTROL_FILES for argument in ("--control", path)]
EXAMPLES = sorted("examples/" + name for name in os.listdir(os.path.join(SOURCE_DIR, "examples"))
                  if name.endswith(".sdr"))
NETWORK = ["examples/network/north.sdr", "examples/network/south.sdr"]
DOUBLE_RUN = ["examples/double-run/forward.sdr", "examples/double-run/return.sdr"]
# Each example alone, the network's and the double run's files together, and
# all of them as one job.
JOBS = [[name] for name in EXAMPLES] + [NETWORK, DOUBLE_RUN, EXAMPLES + NETWORK + DOUBLE_RUN]
# The purpose of a sight by its label, as the README tells the labels.
PURPOSES = {"BS": "backsight", "BS1": "backsight", "BS2": "backsight", "FS": "foresight", "FS1": "foresight",
            "FS2": "foresight", "IS": "sideshot", "FIX": "sideshot"}
ID = re.compile(r"[A-Za-z_][A-Za-z0-9._-]*\Z")


def run_levelview(args):
    return subprocess.run([LEVELVIEW] + args, cwd=SOURCE_DIR, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=RUN_LIMIT_SECONDS)


def known_heights():
    """The examples' known heights as the control files write them."""
    heights = {}
    for path in CONTROL_FILES:
        with open(os.path.join(SOURCE_DIR, path)) as f:
            rows = [line.strip().split(",") for line in f if line.strip()]
        heights.update({name: height for name, height in rows[1:]})
    return heights


def json_records(args):
    """levelview's JSON Lines with every number as its printed text."""
    result = run_levelview(["--format", "json"] + args)
    assert result.returncode == 0, result.stderr
    return [json.loads(line, parse_float=str, parse_int=str) for line in result.stdout.decode().splitlines()]


class Document:
    """A LandXML document as the tests look at it."""

    def __init__(self, path):
        self.root = ET.parse(path).getroot()
        top = self.root.findall("x:CgPoints", NS)
        assert len(top) == 1
        self.network = {p.get("name"): p for p in top[0].findall("x:CgPoint", NS)}
        self.groups = {g.get("name"): {p.get("name"): p for p in g.findall("x:CgPoint", NS)}
                       for g in top[0].findall("x:CgPoints", NS)}
        self.points = dict(self.network)
        for group in self.groups.values():
            self.points.update(group)
        # (file, run, line) -> (the observation, its set-up)
        self.observations = {}
        for survey in self.root.findall("x:Survey", NS):
            file, run = survey.get("desc").rsplit(", run ", 1)
            for setup in survey.findall("x:InstrumentSetup", NS):
                for observation in setup.findall("x:RawObservation", NS):
                    line = observation.find("x:FieldNote", NS).text.split(":")[0].split()[1]
                    self.observations[(file, run, line)] = (observation, setup)

    @staticmethod
    def height(point):
        """The height text of a CgPoint ("0 0 HEIGHT"), None without one."""
        if not point.text:
            return None
        north, east, height = point.text.split()
        assert (north, east) == ("0", "0"), point.text
        return height


class TempDirTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="levelview-landxml-")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def export(self, args, name="job.xml"):
        path = os.path.join(self.tmp, name)
        result = run_levelview(["--landxml", path] + args)
        self.assertEqual(result.returncode, 0, result.stderr)
        return path


class HeightTests(TempDirTest):
    def check_job(self, files, adjust):
        options = (["--adjust"] if adjust else []) + CONTROL
        document = Document(self.export(options + files))
        records = json_records(options + files)
        known = known_heights()
        field = "adjusted_height" if adjust else "height"
        adjusted = {o["name"]: o for o in records if o["type"] == "adjusted_point"}
        file_numbers = {}
        for o in records:
            if o["type"] == "file":
                file_numbers[o["file"]] = str(len(file_numbers) + 1)
        first_height = {}  # a network point's first height in the job
        for o in records:
            if o["type"] not in ("point", "sight"):
                continue
            first_height.setdefault(o["name"], o[field])
            if first_height[o["name"]] is None:
                first_height[o["name"]] = o[field]
            if o["type"] == "point":
                # A run's start is a network point.
                self.assertIn(o["name"], document.network, o)
                continue
            where = (o["file"], o["run"], o["line"])
            if o["label"] not in PURPOSES:
                self.assertNotIn(where, document.observations, o)
                continue
            observation, setup = document.observations[where]
            self.assertEqual(observation.get("purpose"), PURPOSES[o["label"]], o)
            self.assertEqual(observation.get("rod"), o["reading"], o)
            self.assertEqual(observation.get("horizDistance"), o["distance"], o)
            self.assertTrue(setup.get("id").startswith("F%sR%sS" % (file_numbers[o["file"]], o["run"])), o)
            point_id = observation.find("x:TargetPoint", NS).get("pntRef")
            point = document.points[point_id]
            self.assertEqual(point.get("desc"), o["name"])
            if point_id in document.network:
                continue  # below
            self.assertIn(point_id, document.groups["F%sR%s" % (file_numbers[o["file"]], o["run"])])
            self.assertEqual(Document.height(point), o[field], o)
        for point_id, point in document.network.items():
            name = point.get("desc")
            with self.subTest(point=name):
                self.assertEqual(point.get("pntSurv") == "control", name in known)
                if adjust and name in adjusted and adjusted[name]["height"] is not None:
                    self.assertEqual(float(Document.height(point)), round(float(adjusted[name]["height"]), 4))
                    self.assertEqual(Document.height(point), first_height[name])
                    self.assertEqual(float(point.get("elevationStdError")), float(adjusted[name]["sd_mm"]) / 1000)
                elif name in known:
                    self.assertEqual(Document.height(point), known[name])
                    self.assertIsNone(point.get("elevationStdError"))
                else:
                    self.assertEqual(Document.height(point), first_height[name])

    def test_heights_readings_and_distances_are_those_of_the_json_output(self):
        for files in JOBS:
            for adjust in (False, True):
                with self.subTest(files=files, adjust=adjust):
                    self.check_job(files, adjust)

    def test_points_are_named_uniquely_and_network_points_once(self):
        document = Document(self.export(CONTROL + NETWORK))
        names = [p.get("name") for p in document.root.iter("{%s}CgPoint" % NS["x"])]
        self.assertEqual(len(names), len(set(names)))
        for name in names:
            self.assertRegex(name, ID)
        # The junctions and benchmarks once; TP1 in each of the five runs its own.
        self.assertEqual(sorted(document.network), ["BM01", "BM02", "JP1", "JP2"])
        own = sorted(name for group in document.groups.values() for name in group)
        self.assertEqual(own, ["F1R1__TP1", "F1R2__TP1", "F2R1__TP1", "F2R2__TP1", "F2R3__TP1"])
        for element in document.root.iter():
            if element.get("pntRef") is not None:
                self.assertIn(element.get("pntRef"), document.points)
        setups = [s.get("id") for s in document.root.iter("{%s}InstrumentSetup" % NS["x"])]
        self.assertEqual(len(setups), 10)
        self.assertEqual(len(setups), len(set(setups)))


HEADER = b"00NMSDR20 V04-05.02    14-May-24 08:41 113111"


def sight(name, reading, distance, label):
    """A sight record: name in columns 5-8, values in 9-18 and 19-28, label from 29."""
    return b"63NM" + name.ljust(4) + reading.rjust(10) + distance.rjust(10) + label


# Names with markup characters, quotes and a Windows-1252 letter (0xDC, U+00DC),
# a job name with an ampersand, and a reading and a distance that are no
# numbers. From A&B at 50.000: collimation 51.500, <P> at 50.300, Q"1 at
# 50.800 (51.500 - 0.700), then 50.800 + 1.000 = 51.800 and "\xDC'" at 50.600.
TRICKY = [HEADER, b"10NMJOB & <SONS> \"1\"", b"61NMA&B " + b" " * 16 + b"50.000".rjust(10),
          sight(b"A&B", b"1.500", b"20.00", b"BS"), sight(b"<P>", b"1.200", b"nan", b"IS"),
          sight(b"Q\"1", b"0.700", b"21.00", b"FS"), sight(b"Q\"1", b"1.000", b"inf", b"BS"),
          sight(b"X", b"nan", b"10.00", b"IS"), sight(b"\xDC'", b"1.200", b"22.00", b"FS")]


class EscapingTests(TempDirTest):
    def test_names_with_markup_and_other_letters_read_back_as_they_are(self):
        level = os.path.join(self.tmp, "tricky.sdr")
        with open(level, "wb") as f:
            f.write(b"\r\n".join(TRICKY) + b"\r\n")
        for adjust in ([], ["--adjust", "--weight", "setups", "--known", "A&B=50"]):
            with self.subTest(adjust=adjust):
                path = self.export(adjust + [level])
                with open(path, "rb") as f:
                    text = f.read()
                for word in (b"NaN", b"nan", b"inf", b"Inf"):
                    self.assertNotIn(word, text)
                document = Document(path)
                header = document.root.find("x:Survey/x:SurveyHeader", NS)
                self.assertEqual(header.get("name"), 'JOB & <SONS> "1" - A&B')
                heights = {p.get("desc"): Document.height(p) for p in document.points.values()}
                self.assertEqual(heights, {"A&B": "50.0000", "<P>": "50.3000", 'Q"1': "50.8000",
                                           "X": None, "\u00dc'": "50.6000"})
                rods = [o.get("rod") for o, _ in document.observations.values()]
                self.assertEqual(rods, ["1.5", "1.2", "0.7", "1", None, "1.2"])
                distances = [o.get("horizDistance") for o, _ in document.observations.values()]
                self.assertEqual(distances, ["20", None, "21", None, "10", "22"])
                if SCHEMA and shutil.which("xmllint"):
                    validate(self, path)


class OptionTests(TempDirTest):
    def test_a_file_that_cannot_be_written_is_an_error(self):
        path = os.path.join(self.tmp, "no-such-folder", "job.xml")
        result = run_levelview(["--landxml", path, "examples/plain-run.sdr"])
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"--landxml " + path.encode() + b": cannot write", result.stderr)
        self.assertIn(b"HARBOUR ROAD", result.stdout, "the runs are still shown")

    def test_the_option_needs_a_file_and_is_in_the_help(self):
        self.assertEqual(run_levelview(["--landxml", "", "examples/plain-run.sdr"]).returncode, 2)
        self.assertEqual(run_levelview(["examples/plain-run.sdr", "--landxml"]).returncode, 2)
        self.assertIn(b"--landxml FILE", run_levelview(["--help"]).stdout)

    def test_the_document_says_which_levelview_wrote_it_and_when(self):
        version = run_levelview(["--version"]).stdout.split()[1].decode().rstrip(",")
        path = os.path.join(self.tmp, "job.xml")
        result = subprocess.run([LEVELVIEW, "--landxml", path, "examples/plain-run.sdr"], cwd=SOURCE_DIR,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=RUN_LIMIT_SECONDS,
                                env=dict(os.environ, SOURCE_DATE_EPOCH="1715676060"))
        self.assertEqual(result.returncode, 0, result.stderr)
        root = ET.parse(path).getroot()
        self.assertEqual((root.get("date"), root.get("time")), ("2024-05-14", "08:41:00Z"))
        application = root.find("x:Application", NS)
        self.assertEqual((application.get("name"), application.get("version")), ("levelview", version))
        self.assertEqual(root.find("x:Units/x:Metric", NS).get("linearUnit"), "meter")


def validate(test, path):
    result = subprocess.run(["xmllint", "--noout", "--schema", SCHEMA, path], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=RUN_LIMIT_SECONDS)
    test.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))


class SchemaTests(TempDirTest):
    def test_every_example_validates_with_and_without_the_adjustment(self):
        for files in JOBS:
            for adjust in ([], ["--adjust"]):
                with self.subTest(files=files, adjust=adjust):
                    validate(self, self.export(adjust + CONTROL + files))


def main():
    global LEVELVIEW, SCHEMA
    parser = argparse.ArgumentParser()
    parser.add_argument("--levelview", required=True)
    parser.add_argument("--schema", default="")
    args, rest = parser.parse_known_args()
    LEVELVIEW = os.path.abspath(args.levelview)
    schema = os.environ.get("TOLVAREN_LANDXML_SCHEMA") or args.schema
    SCHEMA = schema if schema and os.path.isfile(schema) else None
    if "SchemaTests" in rest and (SCHEMA is None or shutil.which("xmllint") is None):
        missing = "xmllint" if SCHEMA else "the LandXML schema (%s)" % (schema or "none given")
        if os.environ.get("CI") == "true":
            print("FAIL: %s is missing; set TOLVAREN_LANDXML_SCHEMA or -DTOLVAREN_LANDXML_SCHEMA" % missing)
            sys.exit(1)
        print("SKIP: %s is missing; set TOLVAREN_LANDXML_SCHEMA or -DTOLVAREN_LANDXML_SCHEMA" % missing)
        sys.exit(77)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
