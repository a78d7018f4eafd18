# Score of our engine over a PGN file, whichever colour it had, with the Elo difference and its
# 95% interval: awk -f match_score.awk games.pgn
/^\[White "/ { white = tolower($0) ~ /torvik/ }
/^\[Result "/ {
  r = $2; gsub(/[\]"]/, "", r)
  if (r == "1/2-1/2") d++
  else if ((r == "1-0") == white) w++
  else if (r == "1-0" || r == "0-1") l++
}
END {
  n = w + l + d
  if (n == 0) { print "no games"; exit 1 }
  p = (w + d / 2) / n
  var = (w * (1 - p)^2 + d * (0.5 - p)^2 + l * p^2) / n
  se = sqrt(var / n)
  printf "games %d: +%d -%d =%d, score %.1f%%\n", n, w, l, d, 100 * p
  lo = p - 1.96 * se; hi = p + 1.96 * se
  if (p <= 0 || p >= 1) { printf "Elo difference beyond measure (score %.0f%%)\n", 100 * p; exit 0 }
  elo = -400 * log(1 / p - 1) / log(10)
  elolo = (lo <= 0) ? "-inf" : sprintf("%.0f", -400 * log(1 / lo - 1) / log(10))
  elohi = (hi >= 1) ? "+inf" : sprintf("%.0f", -400 * log(1 / hi - 1) / log(10))
  printf "Elo difference %.0f (95%% interval %s .. %s)\n", elo, elolo, elohi
}
