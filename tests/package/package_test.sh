#!/usr/bin/env bash
# Installs the engine the ways a user gets it and checks what lands there:
# - `cmake --install` of the build under test (into a scratch DESTDIR): the file layout;
# - a package build of its own (prefix /usr, the 3-man tablebases shipped, configured as on a
#   machine without GoogleTest): `cpack -G DEB`, the package's control fields and layout;
# - that package installed for real with dpkg (as root; removed again afterwards, also on
#   failure) and started as a GUI starts it, from an empty home folder with no Torvik4.ini but
#   /etc/torvik's: no error at start-up, a book move at once, mates announced from the shipped
#   tablebases, the order in which configuration files win, xboard listing the engine from its
#   plugin file (also for a user who ran xboard before the installation, and once only after an
#   upgrade) and playing a game to its end with the command that file gives, GNOME Chess taking
#   a move from the engine and seeing it mate in a game opened from a file, and PyChess keeping
#   the engine in its list with what it learnt from it, from the entries shipped for them;
# - a manual page that renders without a warning and documents every command word and
#   configuration key the engine knows.
# Exit status 77 (skipped) where the packaging or manual-page tools are missing.
#
# usage: package_test.sh CMAKE CPACK BUILD_DIR SOURCE_DIR WORK_DIR INSTALL_TOOLS(0|1) [CMAKE_OPTION ...]
# The options are given to the package build's configuration (the build type, the sanitizers).
set -euo pipefail
cmake=$1 cpack=$2 build=$3 source=$4 work=$5 tools=$6
shift 6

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

# Every file under a root, one relative path a line.
installed_files() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

# The files an installation under PREFIX (relative to the root, e.g. usr/local) puts there with
# its configuration in SYSCONF: the engine, its manual page and documentation, the book, the
# xboard plugin files, the entries for other interfaces' engine lists, the tablebases when
# TABLES is 1, and the benchmark programs and tools only when they were asked for.
check_layout() {
  local root=$1 prefix=$2 sysconf=$3 tables=$4 suffix=${5:-} expected files
  expected=$({
    printf '%s\n' "$prefix/games/torvik" "$prefix/share/doc/torvik/README.md" "$prefix/share/doc/torvik/manual.md" \
      "$prefix/share/doc/torvik/Torvik4.ini" "$prefix/share/man/man6/torvik.6.gz" \
      "$prefix/share/doc/torvik/examples/gnome-chess-engines.conf" \
      "$prefix/share/doc/torvik/examples/pychess-engines.json" \
      "$prefix/share/games/torvik/Torvik.bib" "$prefix/share/games/torvik/Zorozavadari.dor" \
      "$prefix/share/games/plugins/xboard/torvik.eng" "$prefix/share/games/plugins/logos/torvik.png" \
      "$sysconf/torvik/Torvik4.ini"
    if [ "$tables" != 0 ]; then
      local names="kpk knk kbk krk kqk" pair
      if [ "$tables" = 4 ]; then
        for pair in qq qr qb qn qp rr rb rn rp bb bn bp nn np pp; do
          names="$names k${pair}k k${pair:0:1}k${pair:1:1}"
        done
      fi
      for t in $names; do
        printf '%s\n' "$prefix/share/games/torvik/tb/$t.nbw$suffix" "$prefix/share/games/torvik/tb/$t.nbb$suffix"
      done
    fi
  } | LC_ALL=C sort)
  files=$(installed_files "$root")
  if [ "$tools" = 1 ]; then
    grep -qx "$prefix/games/torvik-bench" <<<"$files" || fail "torvik-bench not installed in $root/$prefix"
    files=$(grep -v "^$prefix/games/torvik-" <<<"$files")
  fi
  [ "$files" = "$expected" ] || fail "files under $root:
$files
expected:
$expected"
  [ -x "$root/$prefix/games/torvik" ] || fail "$root/$prefix/games/torvik is not executable"
}

# The installation's configuration folder, from the build's cache.
cache_value() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }

echo "== cmake --install of the build under test"
prefix=$(cache_value "$build" CMAKE_INSTALL_PREFIX)
sysconf=$(cache_value "$build" CMAKE_INSTALL_SYSCONFDIR)
case $sysconf in /*) ;; *) sysconf=$prefix/$sysconf ;; esac
[ "$prefix" = /usr ] && sysconf=/etc  # as GNUInstallDirs has it
# The tables the build under test ships, as its cache says (a tb folder left by another
# configuration is not installed).
case $(cache_value "$build" TORVIK_SHIP_TABLEBASES) in
  3 | ON) tables=1 ;;
  4) tables=4 ;;
  *) tables=0 ;;
esac
suffix=
[ "$(cache_value "$build" TORVIK_SHIP_COMPRESSED)" = ON ] && suffix=.emd
DESTDIR=$work/local "$cmake" --install "$build" >/dev/null
check_layout "$work/local" "${prefix#/}" "${sysconf#/}" "$tables" "$suffix"
grep -qx "Path=$prefix/share/games/torvik" "$work/local/${sysconf#/}/torvik/Torvik4.ini" ||
  fail "the installed configuration does not name the installed book folder"
if [ "$prefix" != /usr ]; then
  # A Debian package lives in /usr: cpack refuses another prefix and says what to do.
  if (cd "$work" && "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/refused" >"$work/refused.txt" 2>&1); then
    fail "cpack made a Debian package for the prefix $prefix"
  fi
  grep -q 'DCMAKE_INSTALL_PREFIX=/usr' "$work/refused.txt" || fail "cpack's refusal does not say what to do: $(cat "$work/refused.txt")"
fi

echo "== the package build (prefix /usr, tablebases shipped compressed, no GoogleTest)"
pkgbuild=$work/build
# The package ships the 3- and 4-man tables compressed (the manual's command); the test makes the
# 3-man ones only, which is seconds instead of minutes, through the same compression.
"$cmake" -S "$source" -B "$pkgbuild" -DCMAKE_INSTALL_PREFIX=/usr -DTORVIK_SHIP_TABLEBASES=3 -DTORVIK_SHIP_COMPRESSED=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DTORVIK_INSTALL_TOOLS="$tools" -DTORVIK_BENCH="$tools" "$@" \
  >"$work/configure.txt" 2>&1 || { cat "$work/configure.txt"; fail "the package build does not configure"; }
# Without GoogleTest the tests are left out with one line, and the engine still builds.
grep -q 'GoogleTest not found' "$work/configure.txt" || fail "no line saying the tests are not built"
# The engine's own generator makes the 3-man tables: no outside library is needed.
pkgtables=1
"$cmake" --build "$pkgbuild" -j2 >"$work/build.txt" 2>&1 || { tail -30 "$work/build.txt"; fail "the package build fails"; }
grep 'Opening book:' "$work/build.txt" || fail "the build did not report the book"
# The book is made again by every build: the same games give the same bytes.
if [ -f "$build/book/Torvik.bib" ]; then
  cmp "$build/book/Torvik.bib" "$pkgbuild/book/Torvik.bib" || fail "two builds made different key files"
  cmp "$build/book/Zorozavadari.dor" "$pkgbuild/book/Zorozavadari.dor" || fail "two builds made different statistics files"
fi

echo "== cpack -G DEB"
(cd "$work" && "$cpack" -G DEB --config "$pkgbuild/CPackConfig.cmake" -B "$work/package" >/dev/null)
shopt -s nullglob
debs=("$work"/package/*.deb)
[ ${#debs[@]} = 1 ] || fail "expected one .deb, found ${#debs[@]}"
deb=${debs[0]}
dpkg-deb -I "$deb"
dpkg-deb -c "$deb"
echo "package size: $(stat -c %s "$deb") bytes"

field() { dpkg-deb -f "$deb" "$1"; }
# Under pipefail, "cmd | grep -q" fails when grep stops reading before cmd has written all
# (SIGPIPE): the text is taken whole first.
[ "$(field Package)" = torvik ] || fail "package name $(field Package)"
[ "$(field Section)" = games ] || fail "section $(field Section)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
[ "$(field Description | wc -l)" -ge 3 ] || fail "no long description"
grep -q 'xboard' <<<"$(field Description)" || fail "the description does not name the interfaces it is for"
# Only the compiler's run-time libraries (and the sanitizers' in such a build).
depends=$(field Depends | tr ',' '\n' | sed 's/(.*)//; s/ //g' | grep -v '^$' || true)
grep -qx 'libstdc++6' <<<"$depends" || fail "no dependency on libstdc++6: $(field Depends)"
while read -r dep; do
  [[ $dep =~ ^(libc6|libgcc-s1|libstdc\+\+6|libasan[0-9]+|libubsan[0-9]+)$ ]] ||
    fail "unexpected dependency $dep"
done <<<"$depends"
grep -qx /etc/torvik/Torvik4.ini <<<"$(dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles)" ||
  fail "/etc/torvik/Torvik4.ini is not a conffile"
# The maintainer script that stamps xboard's plugin file (what it does is seen below, with dpkg).
grep -qE '^-rwxr-xr-x .* \./postinst$' <<<"$(dpkg-deb --ctrl-tarfile "$deb" | tar -tvf -)" ||
  fail "no executable postinst: $(dpkg-deb --ctrl-tarfile "$deb" | tar -tvf -)"

root=$work/root
dpkg -x "$deb" "$root"
check_layout "$root" usr etc "$pkgtables" .emd
grep -q 'ELF.*, stripped' <<<"$(file -L "$root/usr/games/torvik")" || fail "engine not a stripped ELF program: $(file "$root/usr/games/torvik")"
# A package for any machine of the architecture: not tuned for this processor, and the engine it
# installs runs on the x86-64 baseline processor (qemu's qemu64: no SSE4, no AVX), which a build
# tuned for this machine would not.
grep -q '^TORVIK_NATIVE:BOOL=OFF' "$pkgbuild/CMakeCache.txt" || fail "the package build is tuned for this processor"
if [ "$(cache_value "$pkgbuild" TORVIK_SANITIZE)" = ON ]; then
  # AddressSanitizer's shadow memory does not map under qemu's user emulation, and a sanitizer
  # build is never shipped: the release build's run of this test makes the check.
  echo "a sanitizer build: the packaged engine is not run on a baseline processor"
elif command -v qemu-x86_64 >/dev/null; then
  baseline=$work/baseline
  mkdir -p "$baseline" && : >"$baseline/Torvik4.ini"
  out=$(cd "$baseline" && printf 'perft 3\nquit\n' | timeout 120 qemu-x86_64 -cpu qemu64 "$root/usr/games/torvik" 2>&1) ||
    fail "the packaged engine does not run on a baseline processor: $out"
  grep -q 'Nombre noeud : 8902 ' <<<"$out" || fail "the packaged engine on a baseline processor: $out"
else
  echo "qemu-x86_64 is not installed: the packaged engine is not run on a baseline processor"
fi
# A tuned build is refused a package.
if "$cmake" -LA -N "$build" 2>/dev/null | grep -q '^TORVIK_NATIVE:BOOL=ON'; then
  if (cd "$work" && "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/refused-native" \
        -D CPACK_PACKAGING_INSTALL_PREFIX=/usr >"$work/refused-native.txt" 2>&1); then
    fail "cpack made a Debian package of a build tuned for this processor"
  fi
  grep -q 'TORVIK_NATIVE=OFF' "$work/refused-native.txt" || fail "cpack's refusal of a tuned build: $(cat "$work/refused-native.txt")"
fi
# xboard's plugin file: its format line, the command, the variants.
eng=$root/usr/share/games/plugins/xboard/torvik.eng
cmp "$source/data/xboard/torvik.eng" "$eng" && [ "$(sed -n 2p "$eng")" = 'torvik xboard' ] &&
  [ "$(sed -n 3p "$eng")" = chess ] && [ "$(wc -l <"$eng")" = 3 ] || fail "unexpected plugin file: $(cat "$eng")"
grep -q 'PNG image data, 100 x 50' <<<"$(file "$root/usr/share/games/plugins/logos/torvik.png")" ||
  fail "the logo is not a 100x50 PNG: $(file "$root/usr/share/games/plugins/logos/torvik.png")"
# The entries for GNOME Chess (a key file: the xboard protocol, the installed engine and the
# argument xboard at each difficulty) and PyChess (a JSON list of one engine); the GUIs
# themselves read them below when they are installed.
examples=$root/usr/share/doc/torvik/examples
gnome_entry=$(sed -n '/^\[Torvik\]$/,/^\[/p' "$examples/gnome-chess-engines.conf")
for line in protocol=cecp binary=/usr/games/torvik arg-easy-0=xboard arg-normal-0=xboard arg-hard-0=xboard; do
  grep -qx "$line" <<<"$gnome_entry" || fail "no $line in GNOME Chess's entry: $gnome_entry"
done
[ "$(grep -c '^\[' "$examples/gnome-chess-engines.conf")" = 1 ] || fail "GNOME Chess's entry is not one group"
if command -v python3 >/dev/null; then
  python3 - "$examples/pychess-engines.json" <<'PY' || fail "unexpected PyChess entry: $(cat "$examples/pychess-engines.json")"
import json, sys
engines = json.load(open(sys.argv[1]))
assert isinstance(engines, list) and len(engines) == 1
e = engines[0]
assert (e["name"], e["protocol"], e["command"], e["args"], e["recheck"]) == ("Torvik", "xboard", "/usr/games/torvik", ["xboard"], True)
PY
fi

echo "== the manual page"
page=$work/torvik.6
gzip -dc "$root/usr/share/man/man6/torvik.6.gz" >"$page"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warnings:
$warnings"
warnings=$(groff -ww -man -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warnings:
$warnings"
grep -q 'torvik - ' <<<"$(lexgrog "$page")" || fail "the NAME line cannot be read for whatis: $(lexgrog "$page")"
grep -q "^\.TH TORVIK 6 .* \"Torvik $(field Version)\"" "$page" || fail "the page's title does not show version $(field Version)"

# Rendered without hyphenation, so that every word stays whole.
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --nh --nj -E UTF-8 -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS CONFIGURATION FILES 'EXIT STATUS' 'SEE ALSO'; do
  grep -qx "$section" <<<"$text" || fail "no $section section"
done
for word in -fd Torvik4.ini Torvik.bib Zorozavadari.dor .nbw .nbb .emd Test.txt \
  _encyclopedie.cle _zorozavadari.dor eco.bib EPD2DIAG.epd /etc/torvik/Torvik4.ini \
  '~/.config/torvik/Torvik4.ini' XDG_CONFIG_HOME '~/.local/share/torvik/tb' /usr/share/games/torvik; do
  grep -qF -- "$word" <<<"$text" || fail "the page does not mention $word"
done

# Every word the command loop compares a token with, and every configuration key read at
# start-up, has its place in the page.
# The command words are one table of {"word", Command::..., ...} rows, read by the command loop
# and by the search's poll.
words=$(grep -hoE '^ *\{"[^"]+", Command::' "$source/search/command_words.cpp" | sed -E 's/[^"]*"([^"]+)".*/\1/' | sort -u)
[ -n "$words" ] || fail "no command word found in $source/search/command_words.cpp: teach this test the command table's new form"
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

echo "== the package installed with dpkg"
if [ "$(id -u)" != 0 ]; then
  echo "not root: the installation with dpkg is skipped"
  echo "package test passed"
  exit 0
fi
cleanup() { dpkg -P torvik >/dev/null 2>&1 || true; }
trap cleanup EXIT
# xboard lists only the plugin files newer than the user's settings file: the settings of a user
# who ran xboard after the package was built and before it was installed, for the check under
# xboard below.
plugin=/usr/share/games/plugins/xboard/torvik.eng
built=$(stat -c %Y "$root$plugin")
[ "$(date +%s)" -gt $((built + 1)) ] || sleep 2
earlier=$work/xboard-earlier
mkdir -p "$earlier"
echo '-saveSettingsOnExit true' >"$earlier/xboardrc"
touch -d "@$((built + 1))" "$earlier/xboardrc"
installed_at=$(date +%s)
dpkg -i "$deb" >"$work/dpkg.txt" 2>&1 || { cat "$work/dpkg.txt"; fail "dpkg -i failed"; }
[ "$(stat -c %Y "$plugin")" -ge "$installed_at" ] ||
  fail "the plugin file keeps the package's time $(stat -c %y "$plugin"), not the installation's"
[ -x /usr/games/torvik ] && [ -f /etc/torvik/Torvik4.ini ] || fail "dpkg -i did not install the engine and /etc/torvik"
[ ! -e /usr/games/Torvik4.ini ] || fail "a Torvik4.ini beside the installed engine"

# The engine as a GUI starts it: an empty home folder, an empty working directory, nothing in
# the environment that names a configuration.
home=$work/user
mkdir -p "$home" "$work/cwd"
engine() { (cd "$work/cwd" && env -i HOME="$home" PATH=/usr/games:/usr/bin:/bin timeout 60 /usr/games/torvik "$@"); }

out=$(printf 'xboard\nnew\npost\ngo\nconfiguration\nquit\n' | engine xboard)
printf '%s\n' "$out" | head -n 12
! grep -qiE 'erreur|error' <<<"$out" || fail "an error line at start-up"
grep -qx "Biblioth.que d'ouverture (/usr/share/games/torvik)" <<<"$out" || fail "the installed book is not opened"
grep -qx 'Configuration : /etc/torvik/Torvik4.ini' <<<"$out" || fail "/etc/torvik/Torvik4.ini not read"
# The move line under protocol 2 (the installed file sets it) or protocol 1.
first=$(grep -nE '^(move |1\. \.\.\. )[a-h][1-8][a-h][1-8]$' <<<"$out" | head -n 1 | cut -d: -f1 || true)
[ -n "$first" ] || fail "no first move"
thinking=$(head -n "$first" <<<"$out" | grep -cE '^ ?[0-9]+ -?[0-9]+ [0-9]+ +[0-9]+ ' || true)
[ "$thinking" = 0 ] || fail "the first move was searched, not taken from the book"
if [ "$pkgtables" = 1 ]; then
  grep -q "^Base de donn.e des finales 3 pi.ces (.*/usr/share/games/torvik/tb.*)$" <<<"$out" ||
    fail "no tablebase line for the shipped tables"
fi

# KRK and KQK: one ply deep the search sees no mate; the shipped tables give the mate score.
# The same positions with a Torvik4.ini in the working directory that names no tablebase folder
# show the difference. A mate is 29xxx under protocol 1 and 100000 plus its moves under protocol 2
# (the installed file sets 2; the working directory's file below sets no protocol, so 1).
mate_line='^ 1 (29[89][0-9][0-9]|1000[0-9][0-9]) '
mate_at_depth_one() { grep -qE "$mate_line" <<<"$1"; }
if [ "$pkgtables" = 1 ]; then
  for fen in '8/8/8/4k3/8/8/8/K6R w - -' '8/8/8/4k3/8/8/8/K6Q w - -'; do
    with=$(printf 'setboard %s\nsd 3\ngo\nquit\n' "$fen" | engine xboard)
    mate_at_depth_one "$with" || fail "no tablebase mate at depth 1 in $fen:
$with"
    printf '[Endgame]\nPath=none\n' >"$work/cwd/Torvik4.ini"
    without=$(printf 'setboard %s\nsd 3\ngo\nquit\n' "$fen" | engine xboard)
    rm "$work/cwd/Torvik4.ini"
    ! mate_at_depth_one "$without" || fail "a mate at depth 1 without tablebases in $fen"
    echo "$fen: $(grep -E "$mate_line" <<<"$with" | tail -n 1)"
  done
fi

# Which configuration wins: the working directory's, then the user's, then /etc/torvik's; an
# unreadable or empty file. The diagram mode prints the table size (Nh=) and stops at once
# without an EPD2DIAG.epd.
size_read() { { engine EPD2DIAG.EPD </dev/null || true; } | sed -n 's/^Nh=//p'; }
user=$home/.config/torvik
[ "$(size_read)" = 20 ] || fail "without a user's file the size is not /etc/torvik's 20"
mkdir -p "$user"
printf '[HashTable]\nSize=18\n' >"$user/Torvik4.ini"
[ "$(size_read)" = 18 ] || fail "the user's file does not win over /etc/torvik"
grep -qx "Configuration : $user/Torvik4.ini" <<<"$(echo configuration | engine)" || fail "configuration does not name the user's file"
printf '[HashTable]\nSize=16\n' >"$work/cwd/Torvik4.ini"
[ "$(size_read)" = 16 ] || fail "the working directory's file does not win"
rm "$work/cwd/Torvik4.ini"
: >"$user/Torvik4.ini"
[ "$(size_read)" = 15 ] || fail "an empty user's file does not give the defaults"
rm "$user/Torvik4.ini"
mkdir "$user/Torvik4.ini"
out=$(engine EPD2DIAG.EPD </dev/null || true)
grep -qx "ERREUR : fichier de configuration illisible ($user/Torvik4.ini)" <<<"$out" || fail "no message for an unreadable file: $out"
grep -qx 'Nh=20' <<<"$out" || fail "after an unreadable user's file /etc/torvik is not read"
rmdir "$user/Torvik4.ini"

echo "== xboard lists the engine and plays a game with its plugin's command"
if ! command -v xvfb-run >/dev/null || [ ! -x /usr/games/xboard ] || [ ! -x /usr/games/fairymax ]; then
  echo "xboard, xvfb or fairymax missing: the game is skipped"
else
  command=$(sed -n 2p /usr/share/games/plugins/xboard/torvik.eng)
  game=$work/xboard
  mkdir -p "$game"
  # xboard adds the engines of the plugin folder to its list (autoInstall) and saves the list
  # on exit: here into a file of the test's own, and as if it had never saved settings before.
  status=0
  PATH=/usr/games:$PATH ENGINE_COMMAND=$command bash "$source/tests/xboard/match_vs_fairymax.sh" \
    /usr/games/torvik "$game" 1 off -settingsFile "$game/xboardrc" -saveSettingsFile "$game/xboardrc" \
    -saveSettingsOnExit true -saveDate 0 || status=$?
  [ "$status" = 0 ] || fail "the game under xboard failed ($status)"
  grep -qxF "\"$command\"" <<<"$(sed -n '/^-firstChessProgramNames/,/^}/p' "$game/xboardrc")" ||
    fail "xboard does not list \"$command\": $(sed -n '/^-firstChessProgramNames/,/^}/p' "$game/xboardrc")"
  grep -E '^[0-9]+ <first *: ' "$game/debug.txt" | sed -E 's/^[0-9]+ <first *: //' >"$game/engine-lines.txt"
  grep -q "^Biblioth.que d'ouverture (/usr/share/games/torvik)$" "$game/engine-lines.txt" ||
    fail "the engine under xboard did not open the installed book"

  echo "== xboard's list of a user who ran it before the installation, and after an upgrade"
  # One game of Fairy-Max against itself from a mate in one: xboard starts, adds the new plugin
  # files to the list, and saves its settings when the match ends. Prints how often the list
  # holds the engine's command.
  echo '6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1' >"$earlier/mate.fen"
  times_listed() {
    HOME=$earlier timeout 120 xvfb-run -a /usr/games/xboard -noGUI -popupExitMessage false \
      -fcp /usr/games/fairymax -scp /usr/games/fairymax -matchGames 1 -loadPositionFile "$earlier/mate.fen" \
      -mps 40 -tc 1 -soundProgram "" -settingsFile "$earlier/xboardrc" -saveSettingsFile "$earlier/xboardrc" \
      -saveSettingsOnExit true >"$earlier/xboard.txt" 2>&1 || fail "xboard failed: $(cat "$earlier/xboard.txt")"
    sed -n '/^-firstChessProgramNames/,/^}/p' "$earlier/xboardrc" | grep -cxF "\"$command\"" || true
  }
  [ "$(times_listed)" = 1 ] ||
    fail "xboard does not list \"$command\" for settings saved before the installation: $(sed -n '/^-firstChessProgramNames/,/^}/p' "$earlier/xboardrc")"
  # The upgrade (the same package again) unpacks the file with the package's time: the maintainer
  # script stamps it again, and xboard, which sees it as new, lists the engine once all the same.
  sleep 1
  upgraded_at=$(date +%s)
  dpkg -i "$deb" >"$work/dpkg.txt" 2>&1 || { cat "$work/dpkg.txt"; fail "the upgrade failed"; }
  [ "$(stat -c %Y "$plugin")" -ge "$upgraded_at" ] && [ "$(stat -c %Y "$plugin")" -gt "$(stat -c %Y "$earlier/xboardrc")" ] ||
    fail "the upgrade left the plugin file at $(stat -c %y "$plugin")"
  [ "$(times_listed)" = 1 ] ||
    fail "after an upgrade xboard does not list \"$command\" once: $(sed -n '/^-firstChessProgramNames/,/^}/p' "$earlier/xboardrc")"
fi

echo "== GNOME Chess and PyChess play with the engine from the entries the manual adds to their lists"
manual=/usr/share/doc/torvik/manual.md
# The commands of the manual, run for a user of their own (a home folder of the test's).
manual_commands() { sed -n "/^    $1/,/^\$/p" "$manual" | sed 's/^    //'; }
# Waits up to 30 s for "/usr/games/torvik xboard" started by a process named $1 and prints that
# parent's process id.
engine_parent() {
  local i d ppid
  for i in $(seq 60); do
    for d in /proc/[0-9]*; do
      [ "$(tr '\0' ' ' 2>/dev/null <"$d/cmdline")" = "/usr/games/torvik xboard " ] || continue
      ppid=$(awk '/^PPid:/ { print $2 }' "$d/status" 2>/dev/null)
      [ -n "$ppid" ] && [ "$(cat "/proc/$ppid/comm" 2>/dev/null)" = "$1" ] && { echo "$ppid"; return 0; }
    done
    sleep 0.5
  done
  return 1
}
# Waits up to 60 s for a line matching the extended regular expression $2 in the file $1.
wait_for_line() {
  local i
  for i in $(seq 120); do
    grep -qE -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.5
  done
  return 1
}
if ! command -v xvfb-run >/dev/null || [ ! -x /usr/games/gnome-chess ]; then
  echo "gnome-chess or xvfb missing: skipped"
else
  gnome=$work/gnome-chess
  mkdir -p "$gnome/.config/glib-2.0/settings"
  commands=$(manual_commands 'mkdir -p ~\/.config\/gnome-chess$')
  [ "$(wc -l <<<"$commands")" -ge 3 ] || fail "no commands for GNOME Chess in the manual: $commands"
  HOME=$gnome bash -euc "$commands" || fail "the manual's commands for GNOME Chess failed"
  grep -qx '\[Torvik\]' "$gnome/.config/gnome-chess/engines.conf" && grep -qx '\[Fairy-Max\]' "$gnome/.config/gnome-chess/engines.conf" ||
    fail "the user's list is not the system's with Torvik's entry"
  # The opponent chosen for the new game (kept in a file of the home folder); GNOME Chess plays
  # Black, so the engine moves first. With G_MESSAGES_DEBUG GNOME Chess logs every line it writes
  # to the engine and reads from it, each move it takes from it ("Engine moves e2e4"), and warns
  # when that move is illegal in its own game.
  printf "[org/gnome/Chess]\nopponent='Torvik'\nplay-as='black'\n" >"$gnome/.config/glib-2.0/settings/keyfile"
  # Starts GNOME Chess for the test's user (with a game file when one is given) and waits for the
  # line $1 in its log; the log is $gnome/$2.
  gnome_chess_until() {
    local line=$1 log=$gnome/$2 gui parent status=0
    shift 2
    env -i HOME="$gnome" PATH=/usr/bin:/bin LANG=C.UTF-8 GSETTINGS_BACKEND=keyfile G_MESSAGES_DEBUG=all \
      timeout 120 xvfb-run -a /usr/games/gnome-chess "$@" >"$log" 2>&1 &
    gui=$!
    parent=$(engine_parent gnome-chess) || { kill "$gui"; fail "GNOME Chess did not start \"/usr/games/torvik xboard\""; }
    wait_for_line "$log" "$line" || status=1
    kill "$parent"
    wait "$gui" || true
    [ "$status" = 0 ] || fail "no \"$line\" from GNOME Chess: $(grep -E 'engine|WARNING' "$log" | tail -n 20)"
    ! grep -q 'is illegal' "$log" || fail "GNOME Chess found the engine's move illegal: $(grep -E 'engine|WARNING' "$log" | tail -n 20)"
  }
  gnome_chess_until 'Engine moves [a-h][1-8][a-h][1-8]$' gui.txt
  echo "GNOME Chess took the move \"$(grep -oE 'Engine moves .*' "$gnome/gui.txt" | head -n 1)\" from /usr/games/torvik xboard"
  # A game opened from a file with the engine as White at Normal (GNOME Chess's own tags): GNOME
  # Chess gives the engine the moves played so far, and the engine mates.
  printf '%s\n' '[Event "?"]' '[Site "?"]' '[Date "????.??.??"]' '[Round "?"]' '[White "?"]' '[Black "?"]' \
    '[Result "*"]' '[X-GNOME-WhiteAI "Torvik"]' '[X-GNOME-WhiteLevel "normal"]' '' '1. e4 f6 2. d4 g5 *' >"$gnome/mate.pgn"
  gnome_chess_until "Read from engine: '1-0 \\{White mates\\}'" mate.txt "$gnome/mate.pgn"
  grep -q 'Engine moves d1h5$' "$gnome/mate.txt" || fail "the engine did not mate with d1h5: $(grep -E 'engine' "$gnome/mate.txt" | tail -n 20)"
  echo "GNOME Chess: the engine mated from a game opened from a file"
fi
if ! command -v xvfb-run >/dev/null || [ ! -x /usr/games/pychess ]; then
  echo "pychess or xvfb missing: skipped"
else
  py=$work/pychess
  # A user with a list: the manual's command adds the entry to it, in place of an older one.
  mkdir -p "$py/merge/.config/pychess"
  printf '[{"name": "fairymax", "protocol": "xboard", "command": "/usr/games/fairymax", "recheck": false},\n {"name": "Torvik", "protocol": "xboard", "command": "/old/torvik"}]\n' \
    >"$py/merge/.config/pychess/engines.json"
  HOME=$py/merge bash -euc "$(manual_commands "python3 -c 'import json")" || fail "the manual's command for a PyChess list failed"
  python3 - "$py/merge/.config/pychess/engines.json" <<'PY' || fail "the list made by the manual's command: $(cat "$py/merge/.config/pychess/engines.json")"
import json, sys
engines = json.load(open(sys.argv[1]))
assert [e["name"] for e in engines] == ["fairymax", "Torvik"]
assert engines[1]["command"] == "/usr/games/torvik" and engines[1]["args"] == ["xboard"]
PY
  # A user without one: the manual's copy, then PyChess starts the engine to learn its features.
  mkdir -p "$py/new"
  HOME=$py/new bash -euc "$(manual_commands 'mkdir -p ~\/.config\/pychess')" || fail "the manual's copy for PyChess failed"
  env -i HOME="$py/new" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    timeout 120 xvfb-run -a /usr/games/pychess --no-version-check >"$py/gui.txt" 2>&1 &
  gui=$!
  # PyChess starts the engine to learn its features (a dialogue of some 0.1 s, too quick to catch
  # the process) and writes the list again with what it learnt: it drops an engine it could not
  # read, and probes again one whose md5 is missing or stale.
  kept() {
    python3 - "$py/new/.config/pychess/engines.json" "$(md5sum </usr/games/torvik | cut -d' ' -f1)" <<'PY'
import json, sys
engines = [e for e in json.load(open(sys.argv[1])) if e.get("name") == "Torvik"]
assert len(engines) == 1
e = engines[0]
assert (e["command"], e["args"], e.get("md5")) == ("/usr/games/torvik", ["xboard"], sys.argv[2])
assert not e.get("recheck") and e.get("analyze") is True and e.get("variants") == ["normal"]
names = {o["name"] for o in e.get("options", [])}
assert {"Livre d'ouverture", "Livre en mode tournoi", "Cache des finales (Mo)", "Seuil d'abandon"} <= names, names
PY
  }
  for i in $(seq 60); do
    kept 2>/dev/null && break
    sleep 1
  done
  # PyChess itself is ended, so that xvfb-run stops its X server.
  for d in /proc/[0-9]*; do
    [ "$(cat "$d/comm" 2>/dev/null)" = pychess ] && grep -qxF "HOME=$py/new" <<<"$(tr '\0' '\n' 2>/dev/null <"$d/environ")" &&
      kill "${d#/proc/}" 2>/dev/null || true
  done
  wait "$gui" || true
  kept || fail "PyChess did not keep Torvik with its md5 and the features the engine sends: $(cat "$py/new/.config/pychess/engines.json")"
  echo "PyChess learnt the engine's features and keeps it in its list with its md5"
fi

echo "package test passed"
