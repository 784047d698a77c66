#!/usr/bin/env python3
"""Reads the version resource of a Windows DLL and checks it.

usage: check_version_resource.py DLL VERSION ARCH   (ARCH: x64 or x86)

Walks the PE file's resource tree to the RT_VERSION entry and parses its
VS_VERSIONINFO: the fixed file and product versions, and the strings
FileVersion, ProductVersion, ProductName, FileDescription and
OriginalFilename. Also checks that the DLL is built for ARCH. Prints what it
found; exits with 1 when anything differs from what is expected.
"""
import struct
import sys

RT_VERSION = 16
MACHINES = {"x64": 0x8664, "x86": 0x014C}


class PeFile:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an MZ executable")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + {0x10B: 96, 0x20B: 112}[magic]
        self.resource_rva, self.resource_size = struct.unpack_from("<II", data, directories + 2 * 8)
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            virtual_size, address, raw_size, raw_pointer = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            self.sections.append((address, max(virtual_size, raw_size), raw_pointer))

    def offset(self, rva):
        for address, size, raw_pointer in self.sections:
            if address <= rva < address + size:
                return rva - address + raw_pointer
        raise ValueError("address %#x lies in no section" % rva)

    def version_resource(self):
        """The bytes of the first RT_VERSION resource, or None."""
        if self.resource_rva == 0:
            return None
        base = self.offset(self.resource_rva)
        entry = self._entry(base, 0, RT_VERSION)
        for _ in range(2):  # name, then language: take the first of each
            if entry is None or not entry & 0x80000000:
                return None
            entry = self._entry(base, entry & 0x7FFFFFFF, None)
        if entry is None or entry & 0x80000000:
            return None
        data_rva, size = struct.unpack_from("<II", self.data, base + entry)
        start = self.offset(data_rva)
        return self.data[start:start + size]

    def _entry(self, base, directory, wanted_id):
        named, numbered = struct.unpack_from("<HH", self.data, base + directory + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
            if wanted_id is None or (not name & 0x80000000 and name == wanted_id):
                return target
        return None


def align4(offset):
    return (offset + 3) & ~3


def parse_node(block, start):
    """One VS_VERSIONINFO node: (key, value bytes, value is text, children)."""
    length, value_length, value_type = struct.unpack_from("<HHH", block, start)
    end = start + length
    key_end = start + 6
    while block[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = block[start + 6:key_end].decode("utf-16-le")
    value_start = align4(key_end + 2)
    value_bytes = value_length * 2 if value_type == 1 else value_length
    value = block[value_start:value_start + value_bytes]
    children = []
    child = align4(value_start + value_bytes)
    while child < end:
        node = parse_node(block, child)
        children.append(node)
        child = align4(child + struct.unpack_from("<H", block, child)[0])
    return key, value, value_type == 1, children


def read_version(path):
    with open(path, "rb") as f:
        pe = PeFile(f.read())
    block = pe.version_resource()
    if block is None:
        return pe.machine, None, None, {}
    key, value, _, children = parse_node(block, 0)
    if key != "VS_VERSION_INFO":
        raise ValueError("version resource starts with %r" % key)
    fixed = struct.unpack_from("<IIIIII", value, 0)
    if fixed[0] != 0xFEEF04BD:
        raise ValueError("no VS_FIXEDFILEINFO signature")
    words = lambda high, low: "%d.%d.%d.%d" % (high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF)
    strings = {}
    for child_key, _, _, tables in children:
        if child_key == "StringFileInfo":
            for _, _, _, entries in tables:
                for name, text, _, _ in entries:
                    strings[name] = text.decode("utf-16-le").rstrip("\0")
    return pe.machine, words(fixed[2], fixed[3]), words(fixed[4], fixed[5]), strings


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in MACHINES:
        sys.exit(__doc__.strip().splitlines()[2])
    path, version, arch = sys.argv[1:]
    machine, file_version, product_version, strings = read_version(path)
    fixed = version + ".0"
    expected = {
        "FileVersion": version,
        "ProductVersion": version,
        "ProductName": "Tolvaren",
        "OriginalFilename": "tolvaren.dll",
    }
    problems = []
    if machine != MACHINES[arch]:
        problems.append("machine %#x, not %s" % (machine, arch))
    if file_version != fixed or product_version != fixed:
        problems.append("fixed versions %s / %s, not %s" % (file_version, product_version, fixed))
    for name, value in expected.items():
        if strings.get(name) != value:
            problems.append("%s is %r, not %r" % (name, strings.get(name), value))
    if "(%s)" % arch not in strings.get("FileDescription", ""):
        problems.append("FileDescription %r does not name %s" % (strings.get("FileDescription"), arch))
    print("%s: %s, fixed %s, %s" % (path, arch, file_version,
                                   ", ".join("%s=%r" % item for item in sorted(strings.items()))))
    for problem in problems:
        print("%s: %s" % (path, problem), file=sys.stderr)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
