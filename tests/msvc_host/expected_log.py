#!/usr/bin/env python3
"""Writes a recorded sink log with each double as its 64 bits.

The Microsoft-ABI test host has no C runtime to print doubles in their
shortest form, so it logs their bits instead ("SetPointValue 0x4079C87EF9DB22D1");
this turns a recorded log (tests/data/survey.log) into that form.
Usage: expected_log.py RECORDED_LOG OUTPUT
"""
import re
import struct
import sys

DOUBLE_CALLS = ("SetPointValue", "SetSightValueA", "SetSightValueB")


def bits(text):
    nan = re.fullmatch(r"nan\(0x([0-9A-Fa-f]{16})\)", text)
    if nan:
        return int(nan.group(1), 16)
    return struct.unpack("<Q", struct.pack("<d", float(text)))[0]


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, "rb") as f:
        lines = f.read().decode("latin-1").split("\n")
    out = []
    for line in lines:
        call, _, argument = line.partition(" ")
        if call in DOUBLE_CALLS:
            line = "%s 0x%016X" % (call, bits(argument))
        out.append(line)
    with open(target, "wb") as f:
        f.write("\n".join(out).encode("latin-1"))


if __name__ == "__main__":
    main()
