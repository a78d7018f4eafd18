#!/usr/bin/env bash
# Installs the engine the two ways a user gets it, `cmake --install` and the Debian package
# unpacked into a scratch root, and checks what lands there: the file layout, the package's
# control fields, the installed engine answering a short xboard exchange from a folder holding
# the sample Torvik4.ini, and a manual page that renders without a warning and documents every
# command word and configuration key the engine knows.
# Exit status 77 (skipped) where the packaging or manual-page tools are missing.
#
# usage: package_test.sh CMAKE CPACK BUILD_DIR SOURCE_DIR WORK_DIR INSTALL_TOOLS(0|1)
set -euo pipefail
cmake=$1 cpack=$2 build=$3 source=$4 work=$5 tools=$6

for tool in dpkg dpkg-deb man groff lexgrog gzip file; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"

# The files of an installation under PREFIX, one relative path a line.
installed_files() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

# The engine, its compressed manual page and its documentation, plus the benchmark programs
# and tools only when they were asked for.
check_layout() {
  local prefix=$1 games=$2 expected
  expected=$(printf '%s\n' "$games/torvik" share/doc/torvik/README.md \
    share/doc/torvik/Torvik4.ini share/man/man6/torvik.6.gz | LC_ALL=C sort)
  local files
  files=$(installed_files "$prefix")
  if [ "$tools" = 1 ]; then
    grep -qx "$games/torvik-bench" <<<"$files" || fail "torvik-bench not installed in $prefix"
    files=$(grep -v "^$games/torvik-" <<<"$files")
  fi
  [ "$files" = "$expected" ] || fail "files under $prefix:
$files
expected:
$expected"
  [ -x "$prefix/$games/torvik" ] || fail "$prefix/$games/torvik is not executable"
}

echo "== cmake --install"
"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null
check_layout "$work/prefix" games

echo "== cpack -G DEB"
(cd "$work" && "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null)
shopt -s nullglob
debs=("$work"/package/*.deb)
[ ${#debs[@]} = 1 ] || fail "expected one .deb, found ${#debs[@]}"
deb=${debs[0]}
dpkg-deb -I "$deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = torvik ] || fail "package name $(field Package)"
[ "$(field Section)" = games ] || fail "section $(field Section)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
[ "$(field Description | wc -l)" -ge 3 ] || fail "no long description"
# Only the compiler's run-time libraries (and the sanitizers' in such a build).
depends=$(field Depends | tr ',' '\n' | sed 's/(.*)//; s/ //g' | grep -v '^$' || true)
grep -qx 'libstdc++6' <<<"$depends" || fail "no dependency on libstdc++6: $(field Depends)"
while read -r dep; do
  [[ $dep =~ ^(libc6|libgcc-s1|libstdc\+\+6|libasan[0-9]+|libubsan[0-9]+)$ ]] ||
    fail "unexpected dependency $dep"
done <<<"$depends"

root=$work/root
dpkg -x "$deb" "$root"
check_layout "$root/usr" games
file -L "$root/usr/games/torvik" | grep -q 'ELF.*, stripped' || fail "engine not a stripped ELF program: $(file "$root/usr/games/torvik")"

echo "== the installed engine under a short xboard exchange"
play=$work/play
mkdir -p "$play"
cp "$root/usr/share/doc/torvik/Torvik4.ini" "$play/"
status=0
(cd "$play" && printf 'xboard\nnew\nsd 2\ngo\nquit\n' | timeout 120 "$root/usr/games/torvik" xboard >out.txt 2>&1) ||
  status=$?
cat "$play/out.txt"
[ "$status" = 0 ] || fail "exit status $status"
grep -qxF "/* Torvik $(field Version) */" "$play/out.txt" || fail "banner does not show the package version $(field Version)"
grep -qx 'Chess' "$play/out.txt" || fail "no Chess line"
grep -Eqx '1\. \.\.\. [a-h][1-8][a-h][1-8][QRBN]?' "$play/out.txt" || fail "no engine move line"

echo "== the manual page"
page=$work/torvik.6
gzip -dc "$root/usr/share/man/man6/torvik.6.gz" >"$page"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warnings:
$warnings"
warnings=$(groff -ww -man -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warnings:
$warnings"
lexgrog "$page" | grep -q 'torvik - ' || fail "the NAME line cannot be read for whatis: $(lexgrog "$page")"
grep -q "^\.TH TORVIK 6 .* \"Torvik $(field Version)\"" "$page" || fail "the page's title does not show version $(field Version)"

# Rendered without hyphenation, so that every word stays whole.
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --nh --nj -E UTF-8 -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS CONFIGURATION FILES 'EXIT STATUS' 'SEE ALSO'; do
  grep -qx "$section" <<<"$text" || fail "no $section section"
done
for word in -fd Torvik4.ini Torvik.bib Zorozavadari.dor .nbw .nbb .emd Test.txt \
  _encyclopedie.cle _zorozavadari.dor eco.bib EPD2DIAG.epd; do
  grep -qF -- "$word" <<<"$text" || fail "the page does not mention $word"
done

# Every word the command loop compares a token with, and every configuration key read at
# start-up, has its place in the page.
# The command loop keeps its words in a table of {"word", handler} rows.
words=$( { grep -rhoE 'is\(token, "[^"]+"\)' "$source/driver";
           grep -rhoE '^ *\{"[^"]+", ' "$source/driver"; } | sed -E 's/[^"]*"([^"]+)".*/\1/' | sort -u)
[ -n "$words" ] || fail "no command word found in $source/driver: teach this test the command table's new form"
keys=$(grep -rhoE 'readProfile(String|Int)\(file, "[^"]+", "[^"]+"' "$source/driver" |
  sed -E 's/.*"([^"]+)", "([^"]+)"$/\1 \2/' | sort -u)
[ -n "$keys" ] || fail "no configuration key found in $source/driver: teach this test the reader's new form"
missing=
for word in $words; do
  grep -qwF -- "$word" <<<"$text" || missing+=" $word"
done
while read -r section key; do
  grep -qF "[$section]" <<<"$text" && grep -qF "$key=" <<<"$text" || missing+=" [$section]$key"
done <<<"$keys"
[ -z "$missing" ] || fail "not in the manual page:$missing"

echo "package test passed"
