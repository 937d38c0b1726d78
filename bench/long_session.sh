#!/usr/bin/env bash
# A long session of the built program under Xvfb with the demo data: the
# technician's open conversation, live changes and walks in eight quarters,
# then a manager's desktop session walking his lists while they change live;
# memory after the first hour and at the end of each. Builds the benchmark, starts
# the local backend for it, stops it.
exec "$(dirname "$0")/demo_backend_run.sh" bench_long_session "$@"
