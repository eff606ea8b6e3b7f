#!/usr/bin/env bash
# Draws the whole-process results as a PNG: each figure's ratio to the plain-Qt
# baseline, one bar for each session. Lower is better; 1.0 is the baseline (the
# dashed line). The targets differ by session and release; the tables in
# docs/performance.md give them.
# Usage: bench/chart.sh OUT.png TITLE LABEL=SUMMARY.tsv...
set -euo pipefail
out=$1 title=$2
shift 2
command -v gnuplot >/dev/null || { echo "chart.sh: gnuplot is missing (scripts/deps bench)" >&2; exit 1; }

data=$(mktemp)
trap 'rm -f "$data"' EXIT
ratio() {  # the ratio of figure $1 in summary $2, or NaN where it was not measured
  awk -F'\t' -v key="$1" '$1 == key && $6 > 0 { print $6; found = 1 } END { if (!found) print "NaN" }' "$2"
}
{
  printf 'figure'
  for series in "$@"; do printf '\t"%s"' "${series%%=*}"; done
  echo
  for key in start_ms cpu_ms rss_kib press_ms; do
    printf '"%s"' "$(awk -F'\t' -v key="$key" '$1 == key { print $2; exit }' "${1#*=}")"
    for series in "$@"; do printf '\t%s' "$(ratio "$key" "${series#*=}")"; done
    echo
  done
} > "$data"

gnuplot <<GNUPLOT
set terminal pngcairo size 1000,500 font "DejaVu Sans,10"
set output "$out"
set title "$title"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.85 border -1
set datafile missing "NaN"
set yrange [0:1.5]
set ytics 0.2
set grid ytics
set ylabel "corvale-demo / baseline (lower is better)"
set key top left
set xtics nomirror
set arrow from graph 0, first 1 to graph 1, first 1 nohead dashtype 2 lc rgb "#555555"
plot for [i=2:$(($# + 1))] "$data" using i:xtic(1) title columnhead(i)
GNUPLOT
