#!/usr/bin/env bash
# One game under xboard against Fairy-Max at a fixed time per move (xboard's -st 0:02, two
# seconds a move: xboard sends "st 2"), pondering on, the engine under protocol 2 (protocol 1
# has no "st": that engine keeps its own time per move and loses on time).
# usage: fixed_time_match.sh ENGINE OUTDIR
# xboard calls the flag of an engine whose move has not come within the set time (measured from
# the move it sent, or "go"): match_vs_fairymax.sh fails on that forfeit. Here each of our moves
# is also timed from xboard's log, the longest printed; the engine must use its time (most
# searched moves take over a second), and its thinking lines must give the time in hundredths
# (more than a second in the longer searches, which seconds could not give, and at most the set
# time).
set -u
ENGINE=${1:?engine path}; OUT=${2:?outdir}
here=$(cd "$(dirname "$0")" && pwd)
setMs=2000
bash "$here/match_vs_fairymax.sh" "$ENGINE" "$OUT" 1 on 2 -st 0:02
rc=$?
OUT=$(cd "$OUT" && pwd)
# Each move of ours: from the last move or "go" xboard sent us to our move line (a move sent
# while we ponder is timed from it, as xboard times it). Thinking lines between the two are our
# search's (a ponder hit's too); those after our move are the ponder's.
awk -v set="$setMs" '
  function fail(text) { print "FAIL: " text; bad = 1 }
  / >first *: ([a-h][1-8][a-h][1-8][qrbn]?|go)$/ { start = $1; own = 1; lastTime = -1; next }
  / <first *: move [a-h][1-8][a-h][1-8]/ {
    if (!own) next
    ms = $1 - start; moves++; own = 0
    if (ms > longest) { longest = ms; longestLine = $0 }
    if (lastTime >= 0) {
      searched++
      if (lastTime > maxTime) maxTime = lastTime
      if (ms >= 1000) overSecond++
    }
    next
  }
  / <first *: +[0-9]+ -?[0-9]+ [0-9]+ +[0-9]+/ {
    if (!own) next
    sub(/.*<first *: */, "")
    lastTime = $3
  }
  END {
    print "our moves: " moves + 0 ", searched " searched + 0 " (" overSecond + 0 " of a second or more), the longest " longest + 0 " ms (" longestLine "), the largest thinking time " maxTime + 0 " hundredths"
    if (moves < 10) fail("only " moves " moves of ours were timed")
    if (maxTime > set / 10) fail("a thinking line gives " maxTime " hundredths, beyond the set time")
    if (maxTime < 100) fail("no thinking line beyond 100 hundredths: not in hundredths, or st not used")
    if (overSecond * 2 < searched) fail("fewer than half of the searched moves took a second or more: st not used")
    exit bad
  }' "$OUT/debug.txt" || rc=1
exit $rc
