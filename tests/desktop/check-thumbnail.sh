#!/bin/sh
# check-thumbnail.sh THUMBNAIL_SCRIPT CLI_FOLDER
# Runs the thumbnailer as a file manager would: a screen file whose name has
# spaces, quotes and a leading dash, written to an output of such a name,
# at sizes that pick different zooms; and a file with no screen, which must
# fail and leave nothing behind.
set -u
script=$1
PATH=$2:$PATH
export PATH
command -v python3 >/dev/null 2>&1 || { echo "python3 is missing"; exit 77; }
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
status=0

# PNG width and height from the IHDR chunk.
png_size() {
    python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "not a PNG")' "$1"
}

mkdir "$tmp/-odd 'dir\" x"
input="$tmp/-odd 'dir\" x/-a screen 'one\" \$(touch pwned).scr"
# Stripes of ink and paper, then bright white-on-blue attributes.
python3 -c 'import sys; sys.stdout.buffer.write(bytes([0x55,0xAA])*3072 + bytes([0x4F])*768)' > "$input"
[ "$(wc -c < "$input")" -eq 6912 ] || { echo "screen file is not 6912 bytes"; exit 1; }

for case in "128 256x192" "256 256x192" "600 512x384" "1024 1024x768" "99999999 2048x1536"; do
    size=${case% *} want=${case#* }
    output="$tmp/-odd 'dir\" x/-thumb \"$size\" 'x'"
    "$script" "$size" "$input" "$output" || { echo "size $size: failed"; status=1; continue; }
    got=$(png_size "$output")
    [ "$got" = "$want" ] || { echo "size $size: $got, not $want"; status=1; }
done

# A relative input starting with a dash, from its own folder.
(cd "$tmp/-odd 'dir\" x" && "$script" 256 "-a screen 'one\" \$(touch pwned).scr" "-rel.png") || { echo "relative dashed name failed"; status=1; }
[ "$(png_size "$tmp/-odd 'dir\" x/-rel.png")" = 256x192 ] || { echo "relative dashed name: no picture"; status=1; }

# No screen: a non-zero exit and no output file.
printf 'plain text\n' > "$tmp/notes.txt"
if "$script" 256 "$tmp/notes.txt" "$tmp/none.png"; then echo "a text file gave a thumbnail"; status=1; fi
[ ! -e "$tmp/none.png" ] || { echo "a failed run left its output"; status=1; }

# Bad sizes are refused.
for size in "" "-5" "12x" "1;true"; do
    if "$script" "$size" "$input" "$tmp/bad.png" 2>/dev/null; then echo "size '$size' accepted"; status=1; fi
done

# Nothing but the outputs: no temporary folders left, no command run from a name.
leftover=$(find "$tmp" -name '.lumenprobe-thumbnail.*' | wc -l)
[ "$leftover" -eq 0 ] || { echo "temporary folders left behind"; status=1; }
if [ -e "$tmp/-odd 'dir\" x/pwned" ] || [ -e pwned ]; then echo "a file name was run as a command"; status=1; fi
exit $status
