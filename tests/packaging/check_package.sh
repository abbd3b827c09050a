#!/usr/bin/env bash
# Builds the Debian package from a configured build folder and checks it the way
# a desktop will use it: the files land where the menu, the file manager and
# the software centre look for them, and the desktop entry, the file type and
# the AppStream description pass their validators.
#
#   tests/packaging/check_package.sh BUILD_DIR
#
# Exits non-zero with a message naming the first failed check.
set -uo pipefail

fail() {
  echo "check_package: FAILED: $*" >&2
  exit 1
}
note() { echo "check_package: $*"; }

[ $# -eq 1 ] || fail "usage: $0 BUILD_DIR"
build_dir=$(cd "$1" 2>/dev/null && pwd) || fail "no build folder '$1'"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
[ -f "$build_dir/CPackConfig.cmake" ] ||
  fail "$build_dir has no CPackConfig.cmake: is cmake/Packaging.cmake included by CMakeLists.txt?"

for tool in cpack dpkg-deb desktop-file-validate appstreamcli xmllint update-mime-database; do
  command -v "$tool" >/dev/null 2>&1 || fail "'$tool' is not installed (see TEST_PACKAGES in tools/setup.sh)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- build the package into a folder of its own, so no older .deb is picked up ---
note "building the package (cpack -G DEB)"
if ! (cd "$build_dir" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log" >&2
  fail "cpack -G DEB did not build the package"
fi
shopt -s nullglob
debs=("$work"/out/kanvoxer_*.deb)
shopt -u nullglob
[ ${#debs[@]} -eq 1 ] || fail "expected one kanvoxer_*.deb from cpack, found ${#debs[@]}"
deb=${debs[0]}
note "package: $(basename "$deb")"

# --- control fields ---
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kanvoxer ] || fail "package name is '$(field Package)', not kanvoxer"
[ "$(field Section)" = sound ] || fail "section is '$(field Section)', not sound"
depends=$(field Depends)
# Each alternative group the program needs, as it must appear in Depends.
for dep in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6svg6 qt6-qpa-plugins \
           qt6-translations-l10n librtmidi6 librtaudio6 libfluidsynth3 libkissfft-float131 \
           fonts-ipafont-gothic \
           "timgm6mb-soundfont | fluid-soundfont-gm"; do
  # A dependency is a comma-separated entry, optionally with a version: "libqt6core6 (>= 6.4.2)".
  if ! tr ',' '\n' <<<"$depends" | sed 's/([^)]*)//g; s/^ *//; s/ *$//; s/  */ /g' |
       grep -qxF -- "$dep"; then
    fail "Depends lacks '$dep' (Depends: $depends)"
  fi
done

# --- the file list, as dpkg-deb reports it ---
expected=(
  usr/bin/kanvoxer
  usr/share/kanvoxer/tuning.txt
  usr/share/applications/kanvoxer.desktop
  usr/share/mime/packages/kanvoxer.xml
  usr/share/metainfo/net.hollinwerk.kanvoxer.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/kanvoxer.svg
  usr/share/icons/hicolor/48x48/apps/kanvoxer.png
)
# The read-mes (Japanese, English) are installed with the other data files
# once the tree has them.
readmes=()
for readme in ReadMe.txt ReadMe-en.txt; do
  [ -f "$source_dir/data/$readme" ] && readmes+=("$readme")
done
for readme in "${readmes[@]}"; do
  expected+=("usr/share/kanvoxer/$readme")
done
dpkg-deb -c "$deb" >"$work/contents" || fail "dpkg-deb -c cannot read $deb"
# Lines end in the path, "./usr/bin/kanvoxer".
awk '{print $NF}' "$work/contents" | sed 's|^\./||' >"$work/paths"
for path in "${expected[@]}"; do
  grep -qxF "$path" "$work/paths" || fail "dpkg-deb -c does not list $path"
done
note "dpkg-deb -c lists all ${#expected[@]} files"

# --- unpack into a temporary root and look at the files there ---
root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x could not unpack $deb"
for path in "${expected[@]}"; do
  [ -f "$root/$path" ] || fail "$path is missing after unpacking"
  [ -s "$root/$path" ] || fail "$path is empty after unpacking"
done
[ -x "$root/usr/bin/kanvoxer" ] || fail "usr/bin/kanvoxer is not executable"
cmp -s "$source_dir/data/tuning.txt" "$root/usr/share/kanvoxer/tuning.txt" ||
  fail "the installed tuning.txt differs from data/tuning.txt"
for readme in "${readmes[@]}"; do
  cmp -s "$source_dir/data/$readme" "$root/usr/share/kanvoxer/$readme" ||
    fail "the installed $readme differs from data/$readme"
done
png="$root/usr/share/icons/hicolor/48x48/apps/kanvoxer.png"
# A PNG's IHDR holds the width and height as 32-bit big-endian numbers at bytes 16..23.
size=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
[ "$size" = 48x48 ] || fail "the 48x48 icon is $size"
xmllint --noout "$root/usr/share/icons/hicolor/scalable/apps/kanvoxer.svg" 2>"$work/svg.log" ||
  { cat "$work/svg.log" >&2; fail "the scalable icon is not well-formed XML"; }
note "unpacked into a temporary root: all files in place"

# --- desktop entry: any remark fails, also those that desktop-file-validate
#     still only announces ("error: (will be fatal in the future)") and its
#     hints (two main categories put the program in two menus) ---
desktop="$root/usr/share/applications/kanvoxer.desktop"
if ! desktop-file-validate "$desktop" >"$work/dfv.log" 2>&1 || [ -s "$work/dfv.log" ]; then
  cat "$work/dfv.log" >&2
  fail "desktop-file-validate rejects the desktop entry"
fi
for line in 'Exec=kanvoxer %f' 'Icon=kanvoxer' 'MimeType=application/x-kanvoxer;' 'Type=Application'; do
  grep -qxF "$line" "$desktop" || fail "the desktop entry lacks '$line'"
done
note "desktop-file-validate: ok"

# --- AppStream metainfo: errors and warnings fail, pedantic notes are fine ---
metainfo="$root/usr/share/metainfo/net.hollinwerk.kanvoxer.metainfo.xml"
if ! appstreamcli validate --no-net "$metainfo" >"$work/as.log" 2>&1; then
  cat "$work/as.log" >&2
  fail "appstreamcli validate rejects the metainfo"
fi
note "appstreamcli validate: ok"

# --- shared-mime-info: build a private database from the package's file type
#     and check that a .kvx name and the header line both resolve to it ---
mime_xml="$root/usr/share/mime/packages/kanvoxer.xml"
xmllint --noout "$mime_xml" 2>"$work/xmllint.log" ||
  { cat "$work/xmllint.log" >&2; fail "the MIME type file is not well-formed XML"; }
mime="$work/data/mime"
mkdir -p "$mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$mime/packages/" 2>/dev/null || true
cp "$mime_xml" "$mime/packages/"
# update-mime-database reports content it does not understand on stderr but
# still exits 0, so any output counts as a failure. The search path names the
# private database so that it does not add a note that it is outside it.
if ! XDG_DATA_HOME="$work/data" XDG_DATA_DIRS="$work/data" update-mime-database "$mime" >"$work/umd.log" 2>&1 || [ -s "$work/umd.log" ]; then
  cat "$work/umd.log" >&2
  fail "update-mime-database rejects the MIME type file"
fi
[ -f "$mime/application/x-kanvoxer.xml" ] || fail "update-mime-database made no application/x-kanvoxer"
grep -q ':application/x-kanvoxer:\*\.kvx' "$mime/globs2" || fail "the *.kvx glob is missing from the database"
grep -aq '% Kanvoxer DATA' "$mime/magic" || fail "the header line is missing from the magic database"
if command -v gio >/dev/null 2>&1; then
  # A saved document under a name without the extension: only the magic can tell.
  printf '%% Kanvoxer DATA \x8d\xec\x90\xac\x93\xfa:[2002\x94N07\x8c\x8e19\x93\xfa]\r\n' >"$work/phrases"
  cp "$work/phrases" "$work/phrases.kvx"
  for f in "$work/phrases" "$work/phrases.kvx"; do
    type=$(XDG_DATA_HOME="$work/data" XDG_DATA_DIRS="$work/data" \
           gio info -a standard::content-type "$f" 2>/dev/null | sed -n 's/^ *standard::content-type: //p')
    [ "$type" = application/x-kanvoxer ] || fail "$(basename "$f") is typed '$type', not application/x-kanvoxer"
  done
  note "MIME type: the *.kvx name and the header line both give application/x-kanvoxer"
else
  note "MIME type: database ok (gio is not installed, so detection was not tried)"
fi

note "all checks passed"
