#!/usr/bin/env bash
# Makes 32-bit x86 Linux programs run, as Wine's 32-bit loader is one:
#   scripts/enable-32bit.sh --check   exit 0 when the kernel runs them itself
#   scripts/enable-32bit.sh           otherwise register qemu's user-mode
#                                     emulator for them (binfmt_misc), once
# It prints how they run ("native" or "emulated by qemu") or why they cannot,
# and exits 0 only when they run. For testing the other ways on one machine,
# TOLVAREN_32BIT=emulated skips the kernel's own support, and
# TOLVAREN_32BIT=none acts as a machine where neither way works.
set -euo pipefail

if [ "${TOLVAREN_32BIT:-}" = none ]; then
  echo "32-bit programs: cannot run: TOLVAREN_32BIT=none"
  exit 1
fi

binfmt=/proc/sys/fs/binfmt_misc
handler=$binfmt/qemu-i386
qemu=/usr/bin/qemu-i386-static

# A 96-byte static i386 program that exits with status 42 (ELF header,
# one loadable segment, then: mov eax,1; mov ebx,42; int 0x80).
probe="$(mktemp)"
trap 'rm -f "$probe"' EXIT
printf '\177ELF\1\1\1\0\0\0\0\0\0\0\0\0\2\0\3\0\1\0\0\0\124\200\4\010\064\0\0\0\0\0\0\0\0\0\0\0\064\0\040\0\1\0\0\0\0\0\0\0' >"$probe"
printf '\1\0\0\0\0\0\0\0\0\200\4\010\0\200\4\010\140\0\0\0\140\0\0\0\5\0\0\0\0\020\0\0' >>"$probe"
printf '\270\1\0\0\0\273\52\0\0\0\315\200' >>"$probe"
chmod +x "$probe"

runs() {
  local status=0
  "$probe" 2>/dev/null || status=$?
  [ "$status" = 42 ]
}
handler_enabled() { [ -f "$handler" ] && head -n1 "$handler" | grep -qx enabled; }

native() {
  [ "${TOLVAREN_32BIT:-}" != emulated ] && ! handler_enabled && runs
}

if [ "${1:-}" = --check ]; then
  native
  exit
fi

if native; then
  echo "32-bit programs: native"
  exit 0
fi
if ! handler_enabled; then
  if [ ! -x "$qemu" ]; then
    echo "32-bit programs: cannot run: the kernel refuses them and $qemu is not installed"
    exit 1
  fi
  if [ ! -f $binfmt/register ] && ! mount -t binfmt_misc binfmt_misc $binfmt 2>/dev/null; then
    echo "32-bit programs: cannot run: the kernel refuses them and binfmt_misc cannot be mounted"
    exit 1
  fi
  if [ -f "$handler" ]; then
    echo 1 >"$handler" 2>/dev/null || true
  else
    # qemu's own magic and mask for i386 executables and shared objects; F
    # opens the emulator now, so it serves every mount namespace.
    magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    echo ":qemu-i386:M::$magic:$mask:$qemu:F" >$binfmt/register 2>/dev/null || true
  fi
fi
if handler_enabled && runs; then
  echo "32-bit programs: emulated by qemu ($handler)"
  exit 0
fi
echo "32-bit programs: cannot run: the kernel refuses them and registering $qemu in binfmt_misc failed"
exit 1
