#!/bin/sh
# One bounded run of a fuzz target: from its seeds and what earlier runs in this
# build tree found (kept in the build's folder for the target, never in the source
# tree), for CORVALE_FUZZ_SECONDS seconds (10 unless set). A crash, a sanitizer's
# report, a leak, a broken invariant or an input that takes over 10 s ends it with
# the input kept in that folder's findings/.
# Usage: run.sh TARGET SEEDS BUILD_FOLDER
set -eu
target=$1
seeds=$2
folder=$3
mkdir -p "$folder/corpus" "$folder/findings"
exec "$target" -max_total_time="${CORVALE_FUZZ_SECONDS:-10}" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$folder/findings/" "$folder/corpus" "$seeds"
