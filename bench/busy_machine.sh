#!/usr/bin/env bash
# The loads beside libjpeg's decode on a machine doing other work: a busy
# loop on each of the cores but the first two, the benchmark on all of them.
# Usage: busy_machine.sh BENCH [FILTER] [REPETITIONS]
#   BENCH   the built vireska_bench (build/default/bench/vireska_bench)
#   FILTER  the rows (default: the sequential photos' loads and decodes)
set -euo pipefail
bench=$1
filter=${2:-'BM_(LoadPicture|LibjpegDecode)/[0-9a-z]+$'}
repetitions=${3:-5}
cores=$(nproc)
if [ "$cores" -lt 3 ]; then
    echo "busy_machine.sh: $cores cores, none to keep busy" >&2
    exit 1
fi
loops=()
trap 'kill "${loops[@]}" 2>/dev/null || true' EXIT
for ((core = 2; core < cores; ++core)); do
    taskset -c "$core" bash -c 'while :; do :; done' &
    loops+=($!)
done
echo "busy loops on cores 2-$((cores - 1)) of $cores" >&2
"$bench" --benchmark_filter="$filter" --benchmark_repetitions="$repetitions" \
    --benchmark_report_aggregates_only=true 2>&1 | grep -E '_median|busy'
