#!/bin/sh
# check-entries.sh DESKTOP_DIR
# The desktop entry passes desktop-file-validate, the thumbnailer entry has
# the keys file managers read, and every MIME type either entry names is
# declared in the shared-mime-info file (a type declared nowhere is ignored
# without a word). Exits 77 (skipped) when a validator is missing.
set -u
dir=$1
command -v desktop-file-validate >/dev/null 2>&1 || { echo "desktop-file-validate is missing"; exit 77; }
command -v xmllint >/dev/null 2>&1 || { echo "xmllint is missing"; exit 77; }
status=0

desktop-file-validate "$dir/lumenprobe.desktop" || status=1
xmllint --noout "$dir/lumenprobe-mime.xml" || status=1
xmllint --noout "$dir/icons/lumenprobe.svg" || status=1

thumbnailer=$dir/lumenprobe.thumbnailer
[ "$(sed -n 1p "$thumbnailer")" = "[Thumbnailer Entry]" ] || { echo "thumbnailer: first line is not [Thumbnailer Entry]"; status=1; }
for key in TryExec Exec MimeType; do
    [ "$(grep -c "^$key=" "$thumbnailer")" = 1 ] || { echo "thumbnailer: $key is missing or repeated"; status=1; }
done
grep -q '^Exec=lumenprobe-thumbnail %s %i %o$' "$thumbnailer" || { echo "thumbnailer: Exec does not pass %s %i %o"; status=1; }
grep -v '^\(\[Thumbnailer Entry\]\|TryExec=.*\|Exec=.*\|MimeType=.*\|\)$' "$thumbnailer" && { echo "thumbnailer: unknown lines above"; status=1; }

declared=$(xmllint --xpath '//*[local-name()="mime-type"]/@type' "$dir/lumenprobe-mime.xml" | sed 's/.*type="\([^"]*\)".*/\1/')
for entry in "$dir/lumenprobe.desktop" "$thumbnailer"; do
    types=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n' | sed '/^$/d')
    [ -n "$types" ] || { echo "$entry: no MimeType"; status=1; }
    for t in $types; do
        printf '%s\n' "$declared" | grep -qx "$t" || { echo "$entry: $t is not declared in lumenprobe-mime.xml"; status=1; }
    done
done
# The viewer opens every declared type.
for t in $declared; do
    sed -n 's/^MimeType=//p' "$dir/lumenprobe.desktop" | tr ';' '\n' | grep -qx "$t" || { echo "lumenprobe.desktop: $t is missing"; status=1; }
done

# The database compiler accepts the file (it rejects bad magic and globs).
if command -v update-mime-database >/dev/null 2>&1; then
    tmp=$(mktemp -d) || exit 1
    mkdir -p "$tmp/mime/packages"
    cp "$dir/lumenprobe-mime.xml" "$tmp/mime/packages/lumenprobe.xml"
    out=$(XDG_DATA_HOME=$tmp XDG_DATA_DIRS=$tmp update-mime-database "$tmp/mime" 2>&1) || status=1
    [ -z "$out" ] || { printf '%s\n' "$out"; status=1; }
    rm -rf "$tmp"
fi
exit $status
