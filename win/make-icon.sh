#!/usr/bin/env bash
# Regenerates win/quillon.ico (the Windows program icon, used by quillon.rc and
# the installer) from res/program.svg: PNG images of 16, 24, 32, 48, 64 and 256
# pixels packed into one .ico file. Needs rsvg-convert (librsvg2-bin); run it
# after changing res/program.svg and commit the result.
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sizes=(16 24 32 48 64 256)
for s in "${sizes[@]}"; do
    rsvg-convert -w "$s" -h "$s" res/program.svg -o "$tmp/$s.png"
done
python3 - "$tmp" win/quillon.ico "${sizes[@]}" <<'PY'
import struct, sys
folder, out, sizes = sys.argv[1], sys.argv[2], [int(s) for s in sys.argv[3:]]
images = [open(f"{folder}/{s}.png", "rb").read() for s in sizes]
header = struct.pack("<HHH", 0, 1, len(images))
offset = len(header) + 16 * len(images)
entries = b""
for size, data in zip(sizes, images):
    side = 0 if size >= 256 else size  # 0 stands for 256 in an icon entry
    entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
open(out, "wb").write(header + entries + b"".join(images))
PY
echo "win/quillon.ico: ${sizes[*]} px"
