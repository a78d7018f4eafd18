#!/bin/sh
# The whole five-man set made by torvik-tbgen, over as many sessions as it takes: every table not
# yet in DIR is made (with the tables it needs), each one recorded as it is finished in
# doc/tbgen-five-man.tsv and the rendered doc/tbgen-five-man.md, to be committed as the run goes.
# A run stopped at any point and started again keeps the finished tables and goes on. Options
# after DIR go to torvik-tbgen (--compress, --threads N). The page also shows the compressed
# sizes that bench/tbgen_compress_set.sh and the self-checks that bench/tbgen_check_set.sh record
# beside the set as it is made.
#   bench/tbgen_set.sh BUILD_DIR DIR [--compress] [--threads N]   make what is missing, then render
#   bench/tbgen_set.sh render                      render the page from the records alone
set -eu
here=$(cd "$(dirname "$0")" && pwd)
record=${RECORD:-$here/../doc/tbgen-five-man.tsv}
packed=${PACKED_RECORD:-$here/../doc/tbgen-five-man-emd.tsv}
checked=${CHECK_RECORD:-$here/../doc/tbgen-five-man-check.tsv}
page=${PAGE:-$here/../doc/tbgen-five-man.md}

render() {
    {
        echo "# The five-man tablebases made here"
        echo
        echo "Made by \`bench/tbgen_set.sh\` (\`torvik-tbgen --generate --record\`), each table as it was"
        echo "finished; a run stopped and started again goes on where it stood, so the rows may come from"
        echo "several sessions. Wall and processor times on the machine of the run (2 cores, shared);"
        echo "peak memory is the process's while it made that table. Longest mate in moves, 0 for none."
        echo "Compressed: both files by torvik-emd (\`bench/tbgen_compress_set.sh\`), once the table was made."
        echo "Self-check: the positions whose stored value is not the best of their moves' values"
        echo "(\`bench/tbgen_check_set.sh\`, every index of both sides), blank while not yet checked."
        echo
        echo "| Table | Positions | Legal | Longest mate | Bytes | Compressed | Wall | Processor | Peak MiB | Self-check |"
        echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
        touch "$packed" "$checked"
        awk -F'\t' '
        # 1234567 -> 1,234,567
        function g(n,   s, out) {
            s = sprintf("%.0f", n); out = ""
            while (length(s) > 3) { out = "," substr(s, length(s) - 2) out; s = substr(s, 1, length(s) - 3) }
            return s out
        }
        function hms(t) { return sprintf("%d:%02d:%02d", t / 3600, t / 60 % 60, t % 60) }
        FILENAME == ARGV[1] { small[$1] = $4; next }
        FILENAME == ARGV[2] { wrong[$1] = $3; if ($3 == 0) good++; next }
        $2 == 5 {
            printf "| %s | %s | %s | %d | %s | %s | %s | %s | %d | %s |\n", $1, g($3), g($4), $5, g($6),
                $1 in small ? g(small[$1]) : "", hms($7), hms($8), $9, $1 in wrong ? wrong[$1] : ""
            n++; pos += $3; bytes += $6; wall += $7; cpu += $8; if ($9 > peak) peak = $9
            if ($1 in small) { packedTables++; packedRaw += $6; packedBytes += small[$1] }
        } END {
            printf "\n%d of the 75 five-man tables, %s positions, %s bytes, %s of wall time, ", n, g(pos), g(bytes), hms(wall)
            printf "%s of processor time, peak memory %d MiB; ", hms(cpu), peak
            printf "%d of them compressed, %s bytes in %s; %d self-checked without a fault.\n", packedTables,
                g(packedRaw), g(packedBytes), good
        }' "$packed" "$checked" "$record"
    } >"$page"
}

if [ "${1:-}" = render ]; then
    render
    exit 0
fi
build=${1:?build folder}
dir=${2:?table folder}
shift 2
touch "$record"
LC_ALL=C "$build/torvik-tbgen" --generate "$@" --record "$record" "$dir" 5 || status=$?
render
exit "${status:-0}"
