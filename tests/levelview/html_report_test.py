#!/usr/bin/env python3
"""The HTML report as a browser shows it.

Writes the report of every example with `levelview --format html`, then has
headless Chromium render it: the rendered DOM must hold one SVG profile per
run, each run's figures (worked out by hand in levelview_test.py) and names
from the file as text, never as markup; a screenshot must show a picture,
not a blank page.

  html_report_test.py --levelview BUILD/levelview --examples SOURCE/examples
"""

import argparse
import html.parser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

LEVELVIEW = None
EXAMPLES = None
EXAMPLE_FILES = ["plain-run", "paired-bffb", "closed-loop", "fails-tolerance", "crlf-ctrl-z"]

# Every wait on the browser is bounded; none of these is a measure of speed.
BROWSER_LIMIT_SECONDS = 120

# Per run, in page order: texts its section must show.
RUN_FIGURES = [
    ["Within tolerance: misclosure +2.1 mm, allowed ±4.9 mm", "BM02 at 102.7864 m", "4.4162 m", "3.9748 m",
     "102.3349", "102.3623"],
    ["Within tolerance: misclosure -1.6 mm, allowed ±3.5 mm", "BM08 at 87.9214 m", "87.5789", "-0.2"],
    ["Within tolerance: misclosure -1.3 mm, allowed ±6.0 mm", "BM10 at 45.2157 m", "46.7860", "5.8551 m"],
    ["Outside tolerance: misclosure +12.5 mm, allowed ±6.0 mm", "BM31 at 13.0435 m", "12.9747",
     "1 set-up(s) over 5.00 m"],
    # The import's warning of line 10 and the reduction's.
    ["Within tolerance: misclosure -0.7 mm, allowed ±3.4 mm", "BM22 at 53.6295 m", "GÖTA KANAL ÖST",
     "label 'CHK' is not a back", 'label "CHK" (columns 29 to 44) is none of BS, FS, IS, FIX'],
    ["Within tolerance: misclosure -0.1 mm, allowed ±2.1 mm", "reduced from 0.0000 m", "-0.1498",
     'the run start "TBM3" has no start height'],
    # The hostile file below.
    ["Misclosure not checked", "<i>&", "<b>", "<script>document.title='owned'</script>", "label '<u>'"],
]


def find_chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


def chromium(args, profile):
    """Runs headless Chromium as root in a container: no sandbox, no GPU, no network services."""
    command = [find_chromium(), "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--no-first-run", "--user-data-dir=" + profile,
               "--hide-scrollbars", "--force-device-scale-factor=1"] + args
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=BROWSER_LIMIT_SECONDS)


class DomSummary(html.parser.HTMLParser):
    """Counts elements by name and keeps each run section's text."""

    def __init__(self):
        super().__init__()
        self.counts = {}
        self.sections = []
        self.in_section = False

    def handle_starttag(self, tag, attrs):
        self.counts[tag] = self.counts.get(tag, 0) + 1
        if tag == "section":
            self.sections.append("")
            self.in_section = True

    def handle_endtag(self, tag):
        if tag == "section":
            self.in_section = False

    def handle_data(self, data):
        if self.in_section:
            self.sections[-1] += data


class FirstPageSummary(html.parser.HTMLParser):
    """The links of the page, the ids of its run sections, and the text of its
    first page (the front-page division)."""

    def __init__(self):
        super().__init__()
        self.links = []
        self.section_ids = []
        self.first_page = ""
        self.depth = 0  # of <div> elements inside the first page, itself included

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "a" and attrs.get("href", "").startswith("#"):
            self.links.append(attrs["href"][1:])
        if tag == "section" and attrs.get("class") == "run":
            self.section_ids.append(attrs.get("id"))
        if tag == "div" and (self.depth > 0 or attrs.get("class") == "front-page"):
            self.depth += 1

    def handle_endtag(self, tag):
        if tag == "div" and self.depth > 0:
            self.depth -= 1

    def handle_data(self, data):
        if self.depth > 0:
            self.first_page += data + " "


def png_pixels(path):
    """Width, height and rows of (r, g, b) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at = 8
    idat = b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and color in (2, 6), "unexpected PNG type %d/%d" % (depth, color)
            channels = 3 if color == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            upper_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else upper_left)
                line[i] = (line[i] + predictor) & 255
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, channels)])
        previous = line
    return width, height, rows


class HtmlReportInBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # A missing browser fails the test rather than skipping it, so that a
        # machine without it cannot pass unseen.
        assert find_chromium(), "Chromium is missing: scripts/install-deps.sh installs it"
        cls.tmp = tempfile.mkdtemp(prefix="html-report-test-")
        hostile = os.path.join(cls.tmp, "hostile.sdr")
        with open(hostile, "wb") as f:
            f.write(b"00NMSDR20 V04-05.02    14-May-24 08:41 113111\n"
                    b"10NM<script>document.title='owned'</script>\n"
                    b"61NM<i>&" + b" " * 16 + b"   10.0000\n"
                    b"63NM<i>&    1.0000     10.00BS\n"
                    b"63NM<b>     1.0000     10.00<u>\n")
        cls.page = os.path.join(cls.tmp, "report.html")
        files = [os.path.join(EXAMPLES, name + ".sdr") for name in EXAMPLE_FILES] + [hostile]
        with open(cls.page, "wb") as page:
            result = subprocess.run([LEVELVIEW, "--format", "html", "--control", os.path.join(EXAMPLES, "benchmarks.csv"),
                                     "--max-imbalance", "5"] + files, stdout=page, stderr=subprocess.PIPE,
                                    timeout=BROWSER_LIMIT_SECONDS)
        assert result.returncode == 0, result.stderr.decode()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def profile(self, name):
        return os.path.join(self.tmp, "profile-" + name)

    def test_rendered_dom_has_a_profile_and_the_figures_of_each_run(self):
        result = chromium(["--dump-dom", "file://" + self.page], self.profile("dom"))
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        dom = DomSummary()
        dom.feed(result.stdout.decode("utf-8"))
        self.assertEqual(len(dom.sections), len(RUN_FIGURES))
        self.assertEqual(dom.counts.get("svg"), len(RUN_FIGURES))
        for number, (text, figures) in enumerate(zip(dom.sections, RUN_FIGURES), 1):
            for figure in figures:
                self.assertIn(figure, text, "run section %d" % number)
        # Names from the file are text: no element of theirs, no script run.
        for tag in ("script", "i", "b", "u"):
            self.assertNotIn(tag, dom.counts, "a name became a <%s> element" % tag)
        self.assertIn("<title>Levelling report</title>", result.stdout.decode("utf-8"))

    def test_the_first_page_links_every_run_to_its_section(self):
        result = chromium(["--dump-dom", "file://" + self.page], self.profile("first-page"))
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        page = FirstPageSummary()
        page.feed(result.stdout.decode("utf-8"))
        # One overview row per run section, linked to it in page order.
        self.assertEqual(page.section_ids, ["run-%d" % n for n in range(1, len(RUN_FIGURES) + 1)])
        self.assertEqual(page.links, page.section_ids)
        # The job names and notes of the files, the hostile one's as text.
        for text in ("HARBOUR ROAD", "CANAL BRIDGE  EAST ABUTMENT", "GÖTA KANAL ÖST", "Operator  J LINDQVIST",
                     "Closing BM08 known 87.9230", "<script>document.title='owned'</script>", "Report made",
                     "levelview ", "Known heights", "benchmarks.csv"):
            self.assertIn(text, page.first_page)
        # The verdicts of the examples' runs (levelview_test.py works them out)
        # and the hostile run's, in order.
        verdicts = [v for v in page.first_page.split() if v in ("within", "outside", "checked")]
        self.assertEqual(verdicts, ["within", "within", "within", "outside", "within", "within", "checked"])
        for figures in ("+2.1 / ±4.9", "-1.6 / ±3.5", "-1.3 / ±6.0", "+12.5 / ±6.0", "-0.7 / ±3.4", "-0.1 / ±2.1"):
            self.assertIn(figures, page.first_page)

    def test_the_first_page_is_shown_first_under_the_title(self):
        # The page's own layout, measured in the browser: the title, then the
        # first page, then the first run section, though the first page is
        # written last.
        with open(self.page, encoding="utf-8") as f:
            page = f.read()
        measure = ("<script>const y = e => e.getBoundingClientRect().top;"
                   "const title = y(document.querySelector('h1'));"
                   "const front = y(document.querySelector('.front-page'));"
                   "const run = y(document.querySelector('section.run'));"
                   "document.title = title < front && front < run ? 'shown first' : 'not first';</script>")
        measured = os.path.join(self.tmp, "measured.html")
        with open(measured, "w", encoding="utf-8") as f:
            f.write(page.replace("</body>", measure + "</body>"))
        result = chromium(["--dump-dom", "file://" + measured], self.profile("order"))
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        self.assertIn("<title>shown first</title>", result.stdout.decode("utf-8"))

    def test_screenshot_shows_the_report(self):
        shot = os.path.join(self.tmp, "shot.png")
        result = chromium(["--window-size=1000,1200", "--screenshot=" + shot, "file://" + self.page],
                          self.profile("shot"))
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        width, height, rows = png_pixels(shot)
        self.assertEqual((width, height), (1000, 1200))
        colours = set()
        ink = 0
        for row in rows[::2]:
            for pixel in row[::2]:
                colours.add(pixel)
                if sum(pixel) < 600:
                    ink += 1
        sampled = len(rows[::2]) * len(rows[0][::2])
        # Text, tables, the profile's line, markers and verdict colours.
        self.assertGreater(len(colours), 50)
        self.assertGreater(ink / sampled, 0.02)
        self.assertLess(ink / sampled, 0.6)
        # The profile's blue line and the verdict's green are painted.
        self.assertTrue(any(b > 150 and r < 80 for r, g, b in colours), "no blue line")
        self.assertTrue(any(g > 200 and r < 240 and b < 240 and g > r + 8 for r, g, b in colours), "no green verdict")


def main():
    global LEVELVIEW, EXAMPLES
    parser = argparse.ArgumentParser()
    parser.add_argument("--levelview", required=True)
    parser.add_argument("--examples", required=True)
    args, rest = parser.parse_known_args()
    LEVELVIEW = os.path.abspath(args.levelview)
    EXAMPLES = os.path.abspath(args.examples)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
