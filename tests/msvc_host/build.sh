#!/usr/bin/env bash
# Builds the Microsoft-ABI test host for one architecture into a folder,
# beside the DLL it tests, with the test data it reads:
#   tests/msvc_host/build.sh x64|x86 OUTPUT_FOLDER
# clang compiles for the *-windows-msvc target without any header or library
# of Microsoft's: the host declares the functions of Windows it calls, and
# lld-link links it against MinGW's import libraries. Its structured
# exception handler (__try/__except) uses the system's msvcrt.dll
# (_except_handler3 on x86, __C_specific_handler on x64).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
arch=$1
out=$2

if [ "$arch" = x86 ]; then
  target=i686-pc-windows-msvc
  mingw=/usr/i686-w64-mingw32/lib
  machine=(/machine:x86 /safeseh:no)
else
  target=x86_64-pc-windows-msvc
  mingw=/usr/x86_64-w64-mingw32/lib
  machine=(/machine:x64)
fi

objects=()
for source in host_main runtime; do
  clang++ --target=$target -std=c++17 -O2 -Wall -Wextra -Wconversion -Wsign-conversion -Wshadow \
    -fms-extensions -ffreestanding -nostdlib -fno-exceptions -fno-rtti -fno-stack-protector \
    -mno-stack-arg-probe -I "$root" -c "$here/$source.cpp" -o "$out/msvc_host_$source.obj"
  objects+=("$out/msvc_host_$source.obj")
done
# The whole stack committed at start, since the code has no stack probes.
lld-link /nologo /subsystem:console /entry:HostMain /nodefaultlib /stack:0x400000,0x400000 "${machine[@]}" \
  "${objects[@]}" "$mingw/libkernel32.a" "$mingw/liboleaut32.a" "$mingw/libmsvcrt.a" /out:"$out/msvc_host.exe"

cp "$root/tests/data/survey.sdr" "$out/survey.sdr"
python3 "$here/expected_log.py" "$root/tests/data/survey.log" "$out/survey.expected.log"
echo "built $out/msvc_host.exe"
