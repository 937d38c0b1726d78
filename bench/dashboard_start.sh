#!/usr/bin/env bash
# Process start to the manager dashboard's figures with the demo data, beside
# a bare Qt window: builds the benchmark, starts the local backend with its
# demo data in a folder of its own, runs the benchmark, stops the backend.
exec "$(dirname "$0")/demo_backend_run.sh" bench_dashboard_start "$@"
