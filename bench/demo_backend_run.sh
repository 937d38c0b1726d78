#!/usr/bin/env bash
# Builds one benchmark program, starts the local backend with its demo data in
# a folder of its own, runs the program against it (BENCH_ENV_FILE and
# BENCH_ACCOUNTS point at the backend's program environment and demo
# accounts, BENCH_DATABASE is the connection to its database), stops the
# backend. Usage: demo_backend_run.sh <target> [args...]
# QORIN_NO_BUILD=1: the binaries as they are. BENCH_LOGS=DIR: the backend's
# log (and BENCH_PROGRAM_LOG, the program's of a benchmark that writes it) kept there.
set -euo pipefail
cd "$(dirname "$0")/.."
target=$1
shift
build=${QORIN_BENCH_BUILD_DIR:-build-bench}
if [ "${QORIN_NO_BUILD:-0}" != 1 ]; then
  cmake -S . -B "$build" -G Ninja -DQORIN_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE="${QORIN_BENCH_BUILD_TYPE:-Release}" >/dev/null
  # the assets too: without them the program starts without its fonts and icons
  cmake --build "$build" -j"${QORIN_BENCH_JOBS:-4}" --target qorin-backend qorin_assets "$target"
fi
# the program's fonts and assets beside the benchmark, as beside the program
ln -sfn ../bin/assets "$build/bench/assets"
work=$(mktemp -d)
chmod 755 "$work" # the database server runs as its own user
keep_logs() { [ -z "${BENCH_LOGS:-}" ] || { mkdir -p "$BENCH_LOGS" && cp "$work/backend.log" "$BENCH_LOGS/"; }; }
trap 'kill "$backend" 2>/dev/null || true; wait "$backend" 2>/dev/null || true; keep_logs; rm -rf "$work"' EXIT
QORIN_NO_BUILD=1 QORIN_BUILD_DIR="$build" QORIN_LOCAL_DIR="$work/local" QORIN_BACKEND_PORT=${QORIN_BENCH_PORT:-0} \
  QORIN_PROGRAM_ENV="$work/program.env" scripts/run --backend-only >"$work/backend.log" 2>&1 &
backend=$!
for _ in $(seq 1 600); do [ -s "$work/program.env" ] && break; sleep 0.1; done
[ -s "$work/program.env" ] || { cat "$work/backend.log" >&2; exit 1; }
database=$(set -a; . "$work/local/pg/cluster.env"; echo "host=$PGHOST port=$PGPORT user=$PGUSER password=$PGPASSWORD dbname=qorin")
[ -z "${BENCH_LOGS:-}" ] || { mkdir -p "$BENCH_LOGS" && export BENCH_PROGRAM_LOG="$BENCH_LOGS/program.log"; }
BENCH_ENV_FILE="$work/program.env" BENCH_ACCOUNTS="$work/local/demo-accounts.txt" BENCH_DATABASE="$database" \
  "$build/bench/$target" "$@"
