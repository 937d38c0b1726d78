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
# backend's runs at that connection count). Any non-2xx answer fails the run.
#
#   bench/backend_load.sh [BUILD_DIR] [SECONDS] [CONNECTION COUNTS]
#
# BUILD_DIR defaults to build-release (configured and built here as Release);
# SECONDS per run defaults to 10; CONNECTION COUNTS to "8 64". QORIN_NO_BUILD=1
# runs the backend as it is.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-release}
seconds=${2:-10}
counts=${3:-8 64}

for tool in wrk pgbench psql curl; do
  command -v "$tool" >/dev/null || { echo "backend_load: $tool is missing (scripts/bootstrap installs it)" >&2; exit 1; }
done
if [ "${QORIN_NO_BUILD:-0}" != 1 ]; then
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$build" -j"${QORIN_BENCH_JOBS:-4}" --target qorin-backend >/dev/null
fi

work=$(mktemp -d /tmp/qorin-load.XXXXXX)
chmod 755 "$work"
. bench/backend_fixture.sh
start_loaded_backend "$build" "$work"

single="$url/rest/v1/elevators?id=eq.E-000004242&select=*"
ids=$(psql -tA -d qorin_bench -c "SELECT string_agg(md5('b' || g)::uuid::text, ',') FROM generate_series(1, 10) g")
fifty="$url/rest/v1/elevators?select=*,buildings(name,address)&building_id=in.($ids)&order=id&limit=50"
rpc="$url/rest/v1/rpc/should_send_notification"
rpc_body='{"p_user_id":"00000000-0000-4000-8000-000000000001","p_notification_type":"NotificationType.maintenanceReminder"}'
edge="$url/functions/v1/elevator-operations"
edge_body='{"action":"getElevator","data":{"id":"E-000004242"}}'
auth=(-H "apikey: $anon" -H "Authorization: Bearer $token")

# check every answer before loading it
[ "$(curl -sf "$single" "${auth[@]}" -H 'Accept: application/vnd.pgrst.object+json' | grep -o '"serial_number"' | wc -l)" = 1 ]
[ "$(curl -sf "$fifty" "${auth[@]}" | grep -o '"serial_number"' | wc -l)" = 50 ]
[ "$(curl -sf -X POST "$rpc" "${auth[@]}" -H 'Content-Type: application/json' -d "$rpc_body")" = true ]
curl -sf -X POST "$edge" "${auth[@]}" -H 'Content-Type: application/json' -d "$edge_body" | grep -q '"success":true'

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
run_wrk() {  # connections url [wrk options...]
  local c=$1 target=$2; shift 2
  local out
  out=$(wrk -t"$(threads_for "$c")" -c"$c" -d"${seconds}s" "${auth[@]}" "$@" "$target")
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

echo "load: $seconds s per run, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at start"
for c in $counts; do
  pg_before=$(run_pgbench "$c")
  single_rps=$(run_wrk "$c" "$single" -H 'Accept: application/vnd.pgrst.object+json')
  fifty_rps=$(run_wrk "$c" "$fifty")
  rpc_rps=$(run_wrk "$c" "$rpc" -s "$work/rpc.lua")
  edge_rps=$(run_wrk "$c" "$edge" -s "$work/edge.lua")
  pg_after=$(run_pgbench "$c")
  pg_tps=$(awk -v a="$pg_before" -v b="$pg_after" 'BEGIN { printf "%.0f", (a + b) / 2 }')
  echo
  echo "$c connections:"
  printf '  %-40s %8.0f tps  (runs: %.0f and %.0f)\n' "pgbench -S (same cluster)" "$pg_tps" "$pg_before" "$pg_after"
  printf '  %-40s %8.0f req/s  %s of pgbench -S  (goal 0.50)\n' "single-row GET (object)" "$single_rps" "$(ratio "$single_rps" "$pg_tps")"
  printf '  %-40s %8.0f req/s  %s of pgbench -S  (goal 0.30)\n' "50-row GET with one embedded relation" "$fifty_rps" "$(ratio "$fifty_rps" "$pg_tps")"
  printf '  %-40s %8.0f req/s  %s of pgbench -S\n' "RPC should_send_notification" "$rpc_rps" "$(ratio "$rpc_rps" "$pg_tps")"
  printf '  %-40s %8.0f req/s  %s of pgbench -S\n' "edge action elevator-operations/getElevator" "$edge_rps" "$(ratio "$edge_rps" "$pg_tps")"
done
echo
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
