#!/usr/bin/env python3
"""Checks the plug-in object's table in the built x86 DLL without running it.

A 32-bit host built with Microsoft's compiler calls every slot with `this` in
ECX and the arguments on the stack, which the slot itself removes on return
(`ret N`). A slot that removes too few or too many bytes leaves the host's
stack pointer wrong, and the host fails later at a place that shows nothing.
So every function the table points at must end only in `ret N` with N the
size of its own arguments (plain `ret` for none), and slot 19 must read its
flag from the stack.

    check_x86_table.py OBJDUMP NM DLL

OBJDUMP and NM are MinGW's i686 binutils; DLL is the x86 tolvaren.dll with
its symbol table (the build tree's, before any stripping).
"""
import re
import struct
import subprocess
import sys

# The binary contract: slot, name, bytes of arguments after `this`.
SLOTS = [
    (0, "AddRef", 0),
    (1, "Release", 0),
    (2, "GetInterface", 4),
    (3, "GetName", 0),
    (4, "GetId", 4),  # the result pointer, returned again
    (5, "QueryValueA", 0),
    (6, "AcceptA", 4),
    (7, "AcceptB", 4),
    (8, "QueryValueB", 0),
    (9, "GetFileFilter", 0),
    (10, "GetFormatName", 0),
    (11, "Import", 8),
    (12, "CanImport", 8),
    (13, "QueryValueC", 0),
    (14, "GetTextA", 4),
    (15, "QueryValueD", 4),
    (16, "QueryFlagA", 4),
    (17, "GetTextB", 4),
    (18, "GetTextC", 8),
    (19, "DeleteThis", 4),
]
TABLE_SYMBOL = "__ZTV17CImportPluginImpl"  # Itanium layout: offset, type info, slots


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def sections(dll):
    """(virtual address, virtual size, file offset, raw size) of each section."""
    data = open(dll, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        sys.exit(f"{dll}: not a PE file")
    machine, count, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
    if machine != 0x14C:
        sys.exit(f"{dll}: not an x86 DLL (machine 0x{machine:x})")
    image_base = struct.unpack_from("<I", data, pe + 24 + 28)[0]
    table = pe + 24 + optional_size
    result = []
    for i in range(count):
        _, vsize, vaddr, rsize, roffset = struct.unpack_from("<8sIIII", data, table + 40 * i)
        result.append((image_base + vaddr, vsize, roffset, rsize))
    return data, result


def read_u32(data, secs, address):
    for vaddr, vsize, roffset, rsize in secs:
        if vaddr <= address < vaddr + min(vsize, rsize):
            return struct.unpack_from("<I", data, roffset + address - vaddr)[0]
    sys.exit(f"address 0x{address:x} lies in no section")


def table_address(nm, dll):
    for line in run(nm, dll).splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[2] == TABLE_SYMBOL and fields[1] in "Rr":
            return int(fields[0], 16)
    sys.exit(f"{dll}: no symbol {TABLE_SYMBOL}; check the build tree's DLL, not a stripped one")


INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\s+(.*)$")


def functions(objdump, dll):
    """Address of each labelled function -> its instructions (address, text)."""
    result = {}
    current = None
    for line in run(objdump, "-d", "--no-show-raw-insn", "-M", "intel", dll).splitlines():
        label = re.match(r"^([0-9a-f]+) <(.*)>:$", line)
        if label:
            current = result.setdefault(int(label.group(1), 16), [])
            continue
        m = INSTRUCTION.match(line)
        if m and current is not None:
            current.append((int(m.group(1), 16), m.group(2).strip()))
    return result


def body(code, address, seen=()):
    """The instructions of the function at `address`, through jump thunks."""
    if address not in code:
        sys.exit(f"no function starts at 0x{address:x}")
    instructions = code[address]
    if len(instructions) >= 1:
        jump = re.match(r"^jmp\s+([0-9a-f]+)\b", instructions[0][1])
        if jump and int(jump.group(1), 16) not in seen:
            return body(code, int(jump.group(1), 16), seen + (address,))
    return instructions


def returns(instructions):
    """The bytes each return instruction removes: 0 for a plain ret."""
    result = []
    for _, text in instructions:
        m = re.match(r"^ret[nw]?\s*(0x[0-9a-f]+|\d+)?\s*$", text)
        if m:
            result.append(int(m.group(1), 0) if m.group(1) else 0)
    return result


def reads_first_stack_argument(instructions):
    """Whether the code reads [esp+4] as it stood on entry (pushes and
    subtractions from ESP before the read taken into account)."""
    depth = 0
    for _, text in instructions:
        if re.match(r"^push\s", text):
            depth += 4
        elif m := re.match(r"^sub\s+esp,\s*(0x[0-9a-f]+|\d+)$", text):
            depth += int(m.group(1), 0)
        elif re.match(r"^pop\s", text):
            depth -= 4
        elif m := re.match(r"^add\s+esp,\s*(0x[0-9a-f]+|\d+)$", text):
            depth -= int(m.group(1), 0)
        for offset in re.findall(r"\[esp\+(0x[0-9a-f]+|\d+)\]", text):
            if int(offset, 0) == depth + 4:
                return True
        if text.startswith("ret") or text.startswith("jmp"):
            break
    return False


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    objdump, nm, dll = sys.argv[1:]
    data, secs = sections(dll)
    table = table_address(nm, dll)
    code = functions(objdump, dll)
    failures = []
    for slot, name, argument_bytes in SLOTS:
        target = read_u32(data, secs, table + 8 + 4 * slot)
        instructions = body(code, target)
        removed = returns(instructions)
        expected = "ret" if argument_bytes == 0 else f"ret {argument_bytes}"
        if not removed:
            failures.append(f"slot {slot} {name} at 0x{target:x}: no return instruction found")
        elif any(n != argument_bytes for n in removed):
            found = ", ".join("ret" if n == 0 else f"ret {n}" for n in removed)
            failures.append(f"slot {slot} {name} at 0x{target:x}: {found}; the contract needs {expected}")
        else:
            print(f"slot {slot:2} {name:14} {expected}")
    deleter = body(code, read_u32(data, secs, table + 8 + 4 * 19))
    if reads_first_stack_argument(deleter):
        print("slot 19 DeleteThis reads its flag from the stack")
    else:
        failures.append("slot 19 DeleteThis never reads its flag from the stack")
    for failure in failures:
        print("FAILED: " + failure)
    if not failures:
        print(f"x86 table: all {len(SLOTS)} slots remove exactly their own arguments")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
