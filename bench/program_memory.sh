#!/usr/bin/env bash
# The built program under Xvfb with the demo data: start to the manager
# dashboard and idle memory after the manager's walk, each beside a bare Qt
# window. Builds the benchmark, starts the local backend for it, stops it.
exec "$(dirname "$0")/demo_backend_run.sh" bench_program_memory "$@"
