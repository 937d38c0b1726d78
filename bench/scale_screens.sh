#!/usr/bin/env bash
# Each main screen to its first rows, the program's memory after a walk over
# them, and each main list scrolled to its last row (each next page's time,
# the memory as the rows pass), on a large firm (bench/large_firm.sql on top of the demo firm)
# beside the demo firm: builds the benchmark, starts two local backends in
# folders of their own, seeds the large firm into the second, runs the
# benchmark (BENCH_ROUNDS samples of each screen, 3), stops both. With
# BENCH_BASELINE_PROGRAM (an older build of bench_scale_screens) the two
# programs' samples are taken in turn; BENCH_SCREENS (a comma-separated
# choice such as elevators,walk,scroll) samples those only, BENCH_SCROLL (such as
# maintenance_history) scrolls those lists only. QORIN_NO_BUILD=1: the
# binaries as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QORIN_BENCH_BUILD_DIR:-build-bench}
if [ "${QORIN_NO_BUILD:-0}" != 1 ]; then
  cmake -S . -B "$build" -G Ninja -DQORIN_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE="${QORIN_BENCH_BUILD_TYPE:-Release}" >/dev/null
  cmake --build "$build" -j"${QORIN_BENCH_JOBS:-4}" --target qorin-backend bench_scale_screens
fi
# the program's fonts and assets beside the benchmark, as beside the program
ln -sfn ../bin/assets "$build/bench/assets"
work=$(mktemp -d)
chmod 755 "$work" # the database server runs as its own user
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT
start_backend() {  # name port
  QORIN_NO_BUILD=1 QORIN_BUILD_DIR="$build" QORIN_LOCAL_DIR="$work/$1" QORIN_BACKEND_PORT=$2 \
    QORIN_PROGRAM_ENV="$work/$1.env" scripts/run --backend-only >"$work/$1.log" 2>&1 &
  pids+=($!)
}
start_backend demo "${QORIN_BENCH_PORT:-54399}"
start_backend large "${QORIN_BENCH_LARGE_PORT:-54398}"
for firm in demo large; do
  for _ in $(seq 1 600); do [ -s "$work/$firm.env" ] && break; sleep 0.1; done
  [ -s "$work/$firm.env" ] || { cat "$work/$firm.log" >&2; exit 1; }
done
echo "scale_screens: seeding the large firm"
(set -a; . "$work/large/pg/cluster.env"; set +a; psql -q -d qorin -f bench/large_firm.sql)
echo "scale_screens: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
BENCH_ENV_FILE="$work/demo.env" BENCH_ACCOUNTS="$work/demo/demo-accounts.txt" \
  BENCH_LARGE_ENV_FILE="$work/large.env" BENCH_LARGE_ACCOUNTS="$work/large/demo-accounts.txt" \
  "$build/bench/bench_scale_screens" "$@"
