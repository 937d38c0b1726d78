#!/usr/bin/env bash
# The technician's field steps (a scanned label to the on-site page, the
# maintenance completion, the resolution's submission) timed in process
# against a test backend of the demo firm: builds the benchmark and the test
# cluster tool, starts a private cluster, runs the benchmark, stops it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QORIN_BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DQORIN_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE="${QORIN_BENCH_BUILD_TYPE:-Release}" >/dev/null
cmake --build "$build" -j"${QORIN_BENCH_JOBS:-4}" --target qorin-test-cluster bench_field_steps
work=$(mktemp -d)
chmod 755 "$work" # the database server runs as its own user
tool="$build/backend/tests/qorin-test-cluster"
trap '"$tool" cleanup "$work/pg" scripts/pg >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
"$tool" setup "$work/pg" scripts/pg
QORIN_TEST_PG_DIR="$work/pg" QORIN_BUILD_DIR="$work" "$build/bench/bench_field_steps" "$@"
