#!/usr/bin/env bash
# Load run of the local backend on loopback, beside pgbench -S on the same
# cluster in the same run, at 8 and 64 connections. Four requests, all as a
# signed-in manager (row rules apply):
#   single  GET one elevator as an object (Accept: vnd.pgrst.object+json)
#   fifty   GET 50 elevators with their building embedded
#   rpc     POST /rest/v1/rpc/should_send_notification
#   edge    POST /functions/v1/elevator-operations {action: getElevator}
# Prints requests per second and the ratio to pgbench's select-only
# transactions per second (the mean of a pgbench run before and after the
# backend's runs at that connection count), each beside its goal. Any non-2xx
# answer fails the run.
#
#   bench/backend_load.sh [BUILD_DIR] [SECONDS] [CONNECTION COUNTS]
#
# BUILD_DIR defaults to build-release (configured and built here as Release);
# SECONDS per run defaults to 10; CONNECTION COUNTS to "8 64". QORIN_NO_BUILD=1
# runs the backend as it is. BACKEND_BASELINE_PROGRAM: a second backend (an
# older build) on a database of its own in the same cluster, loaded in turn
# with this one request by request (A B A B with BENCH_TURNS=2), each figure
# beside its own and this one's share of it.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-release}
seconds=${2:-10}
counts=${3:-8 64}

. bench/backend_fixture.sh
require_tools backend_load wrk pgbench psql curl
build_for_bench "$build" qorin-backend

work=$(mktemp -d /tmp/qorin-load.XXXXXX)
chmod 755 "$work"
start_loaded_backend "$build" "$work"

load_requests

backends=(main)
if [ -n "${BACKEND_BASELINE_PROGRAM:-}" ]; then
  start_baseline_backend "$BACKEND_BASELINE_PROGRAM"
  backends+=(base)
fi
turns=${BENCH_TURNS:-1}

# check every answer before loading it
for b in "${backends[@]}"; do
  u=${b}_url a=${b}_anon t=${b}_token
  auth=(-H "apikey: ${!a}" -H "Authorization: Bearer ${!t}")
  [ "$(curl -sf "${!u}$single" "${auth[@]}" -H 'Accept: application/vnd.pgrst.object+json' | grep -o '"serial_number"' | wc -l)" = 1 ]
  [ "$(curl -sf "${!u}$fifty" "${auth[@]}" | grep -o '"serial_number"' | wc -l)" = 50 ]
  [ "$(curl -sf -X POST "${!u}$rpc" "${auth[@]}" -H 'Content-Type: application/json' -d "$rpc_body")" = true ]
  curl -sf -X POST "${!u}$edge" "${auth[@]}" -H 'Content-Type: application/json' -d "$edge_body" | grep -q '"success":true'
done

post_script() {  # file body
  cat >"$1" <<LUA
wrk.method = "POST"
wrk.body = '$2'
wrk.headers["Content-Type"] = "application/json"
LUA
}
post_script "$work/rpc.lua" "$rpc_body"
post_script "$work/edge.lua" "$edge_body"

pgbench -q -i -s 10 pgbench_bench >/dev/null 2>&1

threads_for() { [ "$1" -lt 4 ] && echo "$1" || echo 4; }
# wrk: requests per second; fails on errors or non-2xx answers
run_wrk() {  # backend connections path [wrk options...]
  local b=$1 c=$2 target=$3; shift 3
  local u=${b}_url a=${b}_anon t=${b}_token
  local out
  out=$(wrk -t"$(threads_for "$c")" -c"$c" -d"${seconds}s" -H "apikey: ${!a}" -H "Authorization: Bearer ${!t}" "$@" "${!u}$target")
  if grep -q "Non-2xx\|Socket errors" <<<"$out"; then
    echo "backend_load: errors under load:" >&2
    echo "$out" >&2
    exit 1
  fi
  sed -n 's/^Requests\/sec:[[:space:]]*\([0-9.]*\).*/\1/p' <<<"$out"
}
run_pgbench() {  # connections
  pgbench -S -n -c "$1" -j "$(threads_for "$1")" -T "$seconds" pgbench_bench 2>/dev/null |
    sed -n 's/^tps = \([0-9.]*\).*/\1/p' | tail -1
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mean() { awk '{ s += $1; n++ } END { printf "%.0f", n ? s / n : 0 }' <<<"$1"; }

echo "load: $seconds s per run, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at start"
kinds=(single fifty rpc edge)
declare -A label=([single]="single-row GET (object)" [fifty]="50-row GET with one embedded relation"
                  [rpc]="RPC should_send_notification" [edge]="edge action elevator-operations/getElevator")
declare -A goal=([single]="(goal 0.50)" [fifty]="(goal 0.30)" [rpc]="" [edge]="(goal 0.30)")
load_kind() {  # backend connections kind
  case $3 in
    single) run_wrk "$1" "$2" "$single" -H 'Accept: application/vnd.pgrst.object+json' ;;
    fifty) run_wrk "$1" "$2" "$fifty" ;;
    rpc) run_wrk "$1" "$2" "$rpc" -s "$work/rpc.lua" ;;
    edge) run_wrk "$1" "$2" "$edge" -s "$work/edge.lua" ;;
  esac
}
for c in $counts; do
  pg_before=$(run_pgbench "$c")
  declare -A rps=()
  for kind in "${kinds[@]}"; do
    for _ in $(seq 1 "$turns"); do
      for b in "${backends[@]}"; do
        rps[$b.$kind]+="$(load_kind "$b" "$c" "$kind")"$'\n'
      done
    done
  done
  pg_after=$(run_pgbench "$c")
  pg_tps=$(awk -v a="$pg_before" -v b="$pg_after" 'BEGIN { printf "%.0f", (a + b) / 2 }')
  echo
  echo "$c connections:"
  printf '  %-44s %8.0f tps  (runs: %.0f and %.0f)\n' "pgbench -S (same cluster)" "$pg_tps" "$pg_before" "$pg_after"
  for kind in "${kinds[@]}"; do
    main_rps=$(mean "${rps[main.$kind]}")
    printf '  %-44s %8.0f req/s  %s of pgbench -S  %s\n' "${label[$kind]}" "$main_rps" "$(ratio "$main_rps" "$pg_tps")" "${goal[$kind]}"
    if [ "${#backends[@]}" = 2 ]; then
      base_rps=$(mean "${rps[base.$kind]}")
      printf '  %-44s %8.0f req/s  %s of pgbench -S; this backend serves %s of it\n' "  the baseline backend" "$base_rps" \
        "$(ratio "$base_rps" "$pg_tps")" "$(ratio "$main_rps" "$base_rps")"
    fi
  done
  unset rps
done
echo
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
