# Our engine's side of an xboard debug log (sourced by the xboard tests).

# The lines our engine (xboard's first engine) printed, without xboard's time stamps.
engine_lines() {
  grep -aE '^[0-9]+ <first *: ' "$1" | sed -E 's/^[0-9]+ <first *: //'
}

# The protocol the engine spoke: 2 when it announced features, 1 otherwise.
engine_protocol() {
  if engine_lines "$1" | grep -q '^feature '; then echo 2; else echo 1; fi
}

# Prints the lines of the engine that xboard could not use under PROTOCOL (1 or 2); status 0
# when there are none. Each protocol's own lines are accepted under that protocol only: a
# protocol-2 "move e2e4" would be lost on a protocol-1 GUI model, and "1. ... e2e4" is not how
# a protocol-2 engine moves.
unusable_engine_lines() {
  local debug=$1 protocol=$2 own
  local both='^$|^/\*|^xboard$|^Chess$|^(ERREUR : )?Biblioth.+que d.ouverture \(.*\)$|^Base de donn.+e des finales [345] pi.+ces \(.*\)$|^Error \(unknown command\) : |^ ?[0-9]+ -?[0-9]+ [0-9]+ +[0-9]+( .*)?$|^(1-0|0-1|1/2-1/2) \{.*\}$|^resign$'
  if [ "$protocol" = 2 ]; then
    own='^move [a-h][1-8][a-h][1-8][qrbn]?$|^feature |^pong [0-9]+$|^Hint: [a-h][1-8][a-h][1-8][qrbn]?$|^offer draw$|^tellusererror |^telluser |^Error \(.+\)'
  else
    own='^[0-9]+\. (\.\.\. )?[a-h][1-8][a-h][1-8][QRBNqrbn]?$|^Je suppose le coup : '
  fi
  ! engine_lines "$debug" | grep -vE "$both|$own"
}
