#!/usr/bin/env bash
# A long session of the built program under Xvfb with the demo data: the
# technician's open conversation, live changes and walks in eight quarters;
# memory after the first hour and at the end. Builds the benchmark, starts
# the local backend for it, stops it.
exec "$(dirname "$0")/demo_backend_run.sh" bench_long_session "$@"
