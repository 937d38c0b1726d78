#!/usr/bin/env bash
# The status-change dashboard's yearly view (48 procedure calls) against the
# demo data, beside its month view and one single call: builds the benchmark,
# starts the local backend with its demo data, runs the benchmark, stops it.
exec "$(dirname "$0")/demo_backend_run.sh" bench_status_changes "$@"
