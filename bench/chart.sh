#!/usr/bin/env bash
# Draws the whole-process results as a PNG: each figure's ratio to the plain-Qt
# baseline, in both sessions, with the target beside it. Lower is better; 1.0 is
# the baseline.
# Usage: bench/chart.sh DESKTOP_SUMMARY.tsv BARE_SUMMARY.tsv OUT.png
set -euo pipefail
desktop=$1 bare=$2 out=$3
command -v gnuplot >/dev/null || { echo "chart.sh: gnuplot is missing (scripts/deps bench)" >&2; exit 1; }

data=$(mktemp)
trap 'rm -f "$data"' EXIT
# Figures that have a ratio target; wake-ups are judged as an absolute 0 and PSS
# has no target, so they stay in the table only.
join -t $'\t' <(awk -F'\t' 'NR > 1 { print $1 "\t" $2 "\t" $6 "\t" $7 }' "$desktop" | sort) \
              <(awk -F'\t' 'NR > 1 { print $1 "\t" $6 }' "$bare" | sort) |
  awk -F'\t' '$4 > 0 { printf "\"%s\"\t%s\t%s\t%s\n", $2, $3, $5, $4 }' |
  sort -t $'\t' -k1,1 > "$data"

gnuplot <<GNUPLOT
set terminal pngcairo size 900,480 font "DejaVu Sans,10"
set output "$out"
set title "corvale-demo against a plain Qt Widgets program (ratio of medians; lower is better)"
set style fill solid 0.85 border -1
set boxwidth 0.36
set xrange [-0.6:3.6]
set yrange [0:1.5]
set ytics 0.2
set grid ytics
set ylabel "corvale-demo / baseline"
set key top left
set xtics nomirror
set arrow from graph 0, first 1 to graph 1, first 1 nohead dashtype 2 lc rgb "#555555"
plot "$data" using (\$0 - 0.19):2 with boxes title "desktop session (GNOME, session bus)" lc rgb "#1976d2", \
     "" using (\$0 + 0.19):3 with boxes title "bare X server (no desktop, no bus)" lc rgb "#90caf9", \
     "" using (\$0):4:xtic(1) with points pt 9 ps 2 lc rgb "#d32f2f" title "target (at most)"
GNUPLOT
