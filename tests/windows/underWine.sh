#!/bin/sh
# The Windows build's tileport.exe, tileview.exe and tileconv.exe run under Wine on real files,
# against the Linux build's tools: the example converted byte for byte as on Linux, a file with
# a second link written in place, a read-only file and a file another program holds open for
# writing refused and left as they were, a name beyond ASCII, tileview's picture and ROM image
# on standard output, in a new file and over an old one; devices refused, as inputs and as
# outputs, another spelling of an input refused as that input, a new picture past
# MAX_PATH, new names ending in dots or spaces made as Win32 makes them; tileconv's copy and its
# refusal; a file and an output beside another name the same but for case, written in place.
#
#   tests/windows/underWine.sh WINDOWS_BUILD LINUX_BUILD
#
# Needs wine and x86_64-w64-mingw32-g++ (for the program that holds a file open). Runs in a
# fresh Wine prefix of its own, without a display.
set -eu

if [ $# -ne 2 ]; then
    echo "usage: $0 WINDOWS_BUILD LINUX_BUILD" >&2
    exit 2
fi
windowsBuild=$(cd "$1" && pwd)
linuxBuild=$(cd "$2" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)

work=$(mktemp -d)
trap 'exec 7>&- 2>/dev/null || true; wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export WINEPREFIX="$work/prefix" WINEDEBUG=-all LANG=C.UTF-8
unset DISPLAY
wineboot -i >/dev/null 2>&1

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() {
    echo "ok: $*"
}

tileport() { wine "$windowsBuild/tileport.exe" "$@"; }
tileview() { wine "$windowsBuild/tileview.exe" "$@"; }
# Standard output as Linux's tools write it: a console program on Windows ends lines with CR LF.
linuxLines() { tr -d '\r'; }
# Runs a command, leaving its status in status and what it said (both streams) in said.
run() {
    "$@" > said.txt 2>&1 && status=0 || status=$?
    said=$(linuxLines < said.txt)
}

cd "$work"
cp "$source"/examples/demo.map "$source"/examples/demo.raw "$source"/examples/demo.pal .

# The example, converted by both builds.
mkdir linux windows
cp demo.* linux/
cp demo.* windows/
"$linuxBuild/tileport" -x linux/demo | sed 's|linux/|GROUP/|' > linux.out
# Into a pipe, the lines end as Linux's do: no CR is taken away here.
tileport -x windows/demo | sed 's|windows/|GROUP/|' > windows.out
if cmp -s linux/demo.map windows/demo.map && cmp -s linux/demo.raw windows/demo.raw &&
    cmp -s linux/demo.pal windows/demo.pal && cmp -s linux.out windows.out; then
    pass "the example converts as on Linux, with the same messages, byte for byte into a pipe"
else
    fail "the example's conversion differs from Linux's"
fi

# Replaced, not written in place: a new file under the old name.
mkdir replaced
cp demo.map replaced/
before=$(stat -c %i replaced/demo.map)
tileport -m replaced/demo.map > /dev/null
after=$(stat -c %i replaced/demo.map)
if [ "$before" != "$after" ] && cmp -s replaced/demo.map linux/demo.map && [ -z "$(ls -A replaced | grep -v '^demo.map$')" ]; then
    pass "a file with one link is replaced by a converted copy, and no temporary is left"
else
    fail "a file with one link was not replaced cleanly"
fi

# A second link: written in place, both names see the new bytes.
mkdir linked
cp demo.map linked/a.map
ln linked/a.map linked/b.map
tileport -m linked/a.map > /dev/null
if cmp -s linked/a.map linux/demo.map && cmp -s linked/b.map linux/demo.map &&
    [ "$(stat -c %i linked/a.map)" = "$(stat -c %i linked/b.map)" ]; then
    pass "a file with a second link is written in place"
else
    fail "a file with a second link lost its link or its bytes"
fi

# The read-only attribute (Wine's for a file no one may write).
mkdir readOnly
cp demo.map readOnly/
chmod 444 readOnly/demo.map
run tileport -m readOnly/demo.map
if [ "$status" = 1 ] && [ "$said" = "Converting map file readOnly/demo.map...   Error opening file for writing" ] &&
    cmp -s readOnly/demo.map demo.map; then
    pass "a read-only file is refused with the message for opening it for writing, unchanged"
else
    fail "a read-only file: status $status, said '$said'"
fi

# Another program holds the file open for writing.
x86_64-w64-mingw32-g++-posix -O2 -static -o holdOpen.exe "$source/tests/windows/holdOpen.cpp"
mkdir held
cp demo.map held/
mkfifo held.fifo
wine ./holdOpen.exe held/demo.map < held.fifo &
exec 7> held.fifo
tries=0
while [ ! -e held/demo.map.held ] && [ $tries -lt 100 ]; do
    sleep 0.1
    tries=$((tries + 1))
done
run tileview --layout gba demo held/demo.map
viewStatus=$status viewSaid=$said
run tileport -m held/demo.map
exec 7>&-
wait
if [ "$status" = 1 ] && [ "$said" = "Converting map file held/demo.map...   Error opening file" ] &&
    [ "$viewStatus" = 1 ] && [ "$viewSaid" = "tileview: cannot write held/demo.map: Device or resource busy" ] &&
    cmp -s held/demo.map demo.map; then
    pass "a file held open for writing by another program is refused, unchanged"
else
    fail "a file held open: status $status, said '$said'; tileview $viewStatus, said '$viewSaid'"
fi

# A name beyond ASCII, in the messages too.
mkdir named
cp demo.map "named/niveau é.map"
said=$(tileport -m "named/niveau é.map" | linuxLines)
if [ "$said" = "Converting map file named/niveau é.map...   Success." ] && cmp -s "named/niveau é.map" linux/demo.map &&
    [ "$(ls named)" = "niveau é.map" ]; then
    pass "a name beyond ASCII is converted and printed as given"
else
    fail "a name beyond ASCII: said '$said', folder holds '$(ls named)'"
fi

# tileview: standard output is binary, a new picture and one drawn over are Linux's bytes.
"$linuxBuild/tileview" --layout gba demo - > linux.png
"$linuxBuild/tileview" --rom --layout gba demo - > linux.wsc
"$linuxBuild/tileview" --layout gba --scale 2 demo - > linux2.png
tileview --layout gba demo - > windows.png
tileview --rom --layout gba demo - > windows.wsc
if cmp -s linux.png windows.png && cmp -s linux.wsc windows.wsc; then
    pass "tileview's picture and ROM image on standard output are Linux's bytes"
else
    fail "tileview's standard output differs from Linux's"
fi
mkdir pictures
tileview --layout gba demo "pictures/écran.png"
tileview --layout gba --scale 2 demo pictures/over.png
tileview --layout gba demo pictures/over.png
tileview --layout gba --scale 2 demo pictures/over.png
if cmp -s linux.png "pictures/écran.png" && cmp -s linux2.png pictures/over.png && [ "$(ls -A pictures | wc -l)" = 2 ]; then
    pass "tileview writes a new picture and replaces an old one, leaving no temporary"
else
    fail "tileview's pictures: $(ls -A pictures | tr '\n' ' ')"
fi
if tileview --compare demo linux/demo; then
    pass "tileview finds the converted group the same screen"
else
    fail "tileview --compare"
fi

# A device is no file: refused as Linux refuses a device it cannot convert, whatever the folder.
devices=
for arguments in "-x NUL" "-x aux" "-m COM1"; do
    # shellcheck disable=SC2086
    run tileport $arguments
    devices="$devices$status $said
"
done
expected="1 Converting map file NUL.map...   Error opening file
1 Converting map file aux.map...   Error opening file
1 Converting map file COM1...   Error opening file
"
if [ "$devices" = "$expected" ]; then
    pass "NUL, AUX and COM1 are refused with the opening message"
else
    fail "devices: said '$devices'"
fi

# A name Windows keeps for a device, in any case and whatever its suffix, is refused as an output
# before anything is read: nothing goes into the device.
mkdir deviceNames
cp demo.* deviceNames/
devices=
for output in aux NUL Com1 aux.txt deviceNames/lpt1; do
    run wine "$windowsBuild/tileconv.exe" deviceNames/demo "$output"
    devices="$devices$status $(echo "$said" | head -n 1)
"
done
for output in NUL con.png; do
    run tileview --layout gba deviceNames/demo "$output"
    devices="$devices$status $(echo "$said" | head -n 1)
"
done
suffixNote=", whatever the suffix"
expected="2 tileconv: a wsc group is its files' name without the suffix: 'aux' names the device AUX on Windows$suffixNote
2 tileconv: a wsc group is its files' name without the suffix: 'NUL' names the device NUL on Windows$suffixNote
2 tileconv: a wsc group is its files' name without the suffix: 'Com1' names the device COM1 on Windows$suffixNote
2 tileconv: a wsc group is its files' name without the suffix: 'aux.txt' names the device AUX on Windows$suffixNote
2 tileconv: a wsc group is its files' name without the suffix: 'deviceNames/lpt1' names the device LPT1 on Windows$suffixNote
2 tileview: an output is a file's name: 'NUL' names the device NUL on Windows$suffixNote
2 tileview: an output is a file's name: 'con.png' names the device CON on Windows$suffixNote
"
if [ "$devices" = "$expected" ] && [ "$(ls deviceNames | tr '\n' ' ')" = "demo.map demo.pal demo.raw " ]; then
    pass "a device's name as an output is refused by tileconv and tileview, nothing written"
else
    fail "device names as outputs: said '$devices', folder holds '$(ls deviceNames | tr '\n' ' ')'"
fi

# Wine's folders ignore case: an output spelled otherwise than an input is that input.
mkdir spelled
for suffix in map raw pal; do
    cp "demo.$suffix" "spelled/LEVEL.$(echo "$suffix" | tr a-z A-Z)"
done
run wine "$windowsBuild/tileconv.exe" spelled/LEVEL spelled/level
convSaid=$said convStatus=$status
run tileview --rom --layout gba spelled/LEVEL spelled/Level.raw
if [ "$convStatus" = 1 ] &&
    [ "$convSaid" = "tileconv: cannot write spelled/level.map: it is spelled/LEVEL.map, one of the group's files" ] &&
    [ "$status" = 1 ] && [ "$said" = "tileview: cannot write spelled/Level.raw: it is spelled/LEVEL.raw, one of the group's files" ] &&
    cmp -s spelled/LEVEL.MAP demo.map && cmp -s spelled/LEVEL.RAW demo.raw && cmp -s spelled/LEVEL.PAL demo.pal &&
    [ "$(ls spelled | tr '\n' ' ')" = "LEVEL.MAP LEVEL.PAL LEVEL.RAW " ]; then
    pass "an output spelled otherwise than an input is refused, the inputs left as they were"
else
    fail "another spelling of an input: tileconv $convStatus '$convSaid', tileview $status '$said'"
fi

# A new picture and ROM image where the folder's path is longer than MAX_PATH.
part=$(printf 'long%.0s' $(seq 1 30))
deep="$part/$part/$part"
mkdir -p "$deep"
if tileview --layout gba demo "$deep/new.png" && tileview --rom --layout gba demo "$deep/new.wsc" &&
    cmp -s linux.png "$deep/new.png" && cmp -s linux.wsc "$deep/new.wsc"; then
    pass "a new picture and ROM image are written in a folder whose path passes MAX_PATH"
else
    fail "a new picture or ROM image past MAX_PATH: $(ls -A "$deep" | tr '\n' ' ')"
fi

# Trailing dots and spaces are dropped from a new name, as from a name opened.
mkdir trailing
tileview --layout gba demo "trailing/pic.png."
tileview --rom --layout gba demo "trailing/pic.wsc. "
tileview --layout gba demo "trailing/pic.png.."
cp demo.map trailing/
tileport -m "trailing/demo.map. " > /dev/null
if [ "$(ls -A trailing | tr '\n' ' ')" = "demo.map pic.png pic.wsc " ] && cmp -s linux.png trailing/pic.png &&
    cmp -s linux.wsc trailing/pic.wsc && cmp -s linux/demo.map trailing/demo.map; then
    pass "a new name ending in dots or spaces is made without them"
else
    fail "names ending in dots or spaces: $(ls -A trailing | tr '\n' '|')"
fi

# tileconv: a planar copy at a base is Linux's bytes; a refusal is Linux's message and writes nothing.
mkdir conv
"$linuxBuild/tileconv" --tiles planar --tile-base 300 demo linux/planar 2>&1 || true
wine "$windowsBuild/tileconv.exe" --tiles planar --tile-base 300 demo conv/planar
head -c 256 demo.raw > affine.map
cp demo.raw affine.raw
cp demo.pal affine.pal
"$linuxBuild/tileconv" --affine affine conv/refused > linuxRefusal.txt 2>&1 || true
run wine "$windowsBuild/tileconv.exe" --affine affine conv/refused
if cmp -s linux/planar.map conv/planar.map && cmp -s linux/planar.raw conv/planar.raw &&
    cmp -s linux/planar.pal conv/planar.pal && [ "$said" = "$(cat linuxRefusal.txt)" ] && [ "$status" = 1 ] &&
    [ "$(ls conv | tr '\n' ' ')" = "planar.h planar.inc planar.map planar.pal planar.raw " ]; then
    pass "tileconv writes Linux's bytes, and refuses with Linux's message, writing nothing"
else
    fail "tileconv: status $status, said '$said', folder holds '$(ls conv | tr '\n' ' ')'"
fi

# A folder holding two names the same but for case, which Wine's lookups do not tell apart: a
# replace there would move the file away, then find the other under its name. The file named is
# written in place, the other left as it was, and nothing else is left in the folder.
mkdir twins twinOutputs
cp demo.map twins/LEVEL.map
cp demo.map twins/level.map
cp demo.raw twins/level.raw
cp demo.pal twins/level.pal
run tileport -x twins/level
portStatus=$status portSaid=$said
cp demo.map twinOutputs/LEVEL.map
cp demo.raw twinOutputs/level.raw
cp demo.pal twinOutputs/level.pal
echo old > twinOutputs/out.map
echo old > twinOutputs/OUT.map
"$linuxBuild/tileconv" demo linux/copy
run wine "$windowsBuild/tileconv.exe" twinOutputs/LEVEL twinOutputs/out
expected="Converting map file twins/level.map...   Success.
Converting tileset file twins/level.raw...   Success.
Converting palette file twins/level.pal...   Success."
if [ "$portStatus" = 0 ] && [ "$portSaid" = "$expected" ] && cmp -s twins/level.map linux/demo.map &&
    cmp -s twins/LEVEL.map demo.map && cmp -s twins/level.raw linux/demo.raw && cmp -s twins/level.pal linux/demo.pal &&
    [ "$(ls -A twins | tr '\n' ' ')" = "LEVEL.map level.map level.pal level.raw " ]; then
    pass "tileport writes a file beside a name the same but for case in place, leaving the other"
else
    fail "tileport beside a name of another case: status $portStatus, said '$portSaid', folder holds '$(ls -A twins | tr '\n' ' ')'"
fi
if [ "$status" = 0 ] && [ -z "$said" ] && cmp -s twinOutputs/out.map linux/copy.map &&
    cmp -s twinOutputs/out.raw linux/copy.raw && cmp -s twinOutputs/out.pal linux/copy.pal &&
    [ "$(cat twinOutputs/OUT.map)" = old ] &&
    [ "$(ls -A twinOutputs | tr '\n' ' ')" = "LEVEL.map OUT.map level.pal level.raw out.h out.inc out.map out.pal out.raw " ]; then
    pass "tileconv writes an output beside a name the same but for case in place, leaving the other"
else
    fail "tileconv beside a name of another case: status $status, said '$said', folder holds '$(ls -A twinOutputs | tr '\n' ' ')'"
fi

[ "$failures" = 0 ] && echo "all passed" || { echo "$failures failed"; exit 1; }
