#!/usr/bin/env bash
# Instructions the backend spends per request, counted by callgrind, for the
# requests of bench/backend_load.sh: each kind sent 200 times in turn on one
# kept-alive connection after 20 to warm it, with counting on only around
# those 200. Unlike requests per second this does not move with the load of a
# shared machine, so it shows a change of the request path on its own.
#
#   bench/backend_instructions.sh [BUILD_DIR] [REQUESTS]
#
# BUILD_DIR defaults to build-release (built here as Release; QORIN_NO_BUILD=1
# runs it as it is); BACKEND_BASELINE_PROGRAM: a second backend (an older
# build), counted the same way, each figure beside it. The profiles stay in
# the folder printed at the end for callgrind_annotate.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-release}
requests=${2:-200}

. bench/backend_fixture.sh
require_tools backend_instructions valgrind callgrind_control psql curl
build_for_bench "$build" qorin-backend

work=$(mktemp -d /tmp/qorin-instructions.XXXXXX)
chmod 755 "$work"
profiles=$(mktemp -d /tmp/qorin-profiles.XXXXXX)
under_callgrind() {  # name program: a script that starts the program under callgrind, counting off
  cat >"$work/$1.sh" <<SH
#!/bin/sh
exec valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$profiles/$1.%p" "$2" "\$@" 2>"$profiles/$1.valgrind.log"
SH
  chmod +x "$work/$1.sh"
  echo "$work/$1.sh"
}
BACKEND_START_TRIES=1200  # the backend starts slowly under valgrind
BACKEND_PROGRAM=$(under_callgrind main "$(realpath "${BACKEND_PROGRAM:-$build/bin/qorin-backend}")")
start_loaded_backend "$build" "$work"
backends=(main)
if [ -n "${BACKEND_BASELINE_PROGRAM:-}" ]; then
  start_baseline_backend "$(under_callgrind base "$(realpath "$BACKEND_BASELINE_PROGRAM")")"
  backends+=(base)
fi

load_requests

send() {  # backend kind count: that many requests on one connection; fails on a non-2xx answer
  local u=${1}_url a=${1}_anon t=${1}_token
  local -a args=(-sf -H "apikey: ${!a}" -H "Authorization: Bearer ${!t}")
  local path
  case $2 in
    single) path=$single args+=(-H 'Accept: application/vnd.pgrst.object+json') ;;
    fifty) path=$fifty ;;
    rpc) path=$rpc args+=(-H 'Content-Type: application/json' --data-raw "$rpc_body") ;;
    edge) path=$edge args+=(-H 'Content-Type: application/json' --data-raw "$edge_body") ;;
  esac
  local -a urls=()
  for _ in $(seq 1 "$3"); do urls+=("${!u}$path"); done
  curl "${args[@]}" "${urls[@]}" >/dev/null
}
counted() {  # backend kind: instructions of the requests, from a dump of the backend's counts
  local p=${1}_pid
  callgrind_control -z "${!p}" >/dev/null 2>&1
  callgrind_control -i on "${!p}" >/dev/null 2>&1
  send "$1" "$2" "$requests"
  callgrind_control -i off "${!p}" >/dev/null 2>&1
  callgrind_control --dump="$1.$2" "${!p}" >/dev/null 2>&1
  local dump
  dump=$(ls -t "$profiles/$1".*.[0-9]* | head -1)
  sed -n 's/^totals: \([0-9]*\).*/\1/p' "$dump" | head -1
}

declare -A label=([single]="single-row GET (object)" [fifty]="50-row GET with one embedded relation"
                  [rpc]="RPC should_send_notification" [edge]="edge action elevator-operations/getElevator")
echo "backend_instructions: $requests requests of each kind, one connection, instructions per request in the backend"
for kind in single fifty rpc edge; do
  declare -A per=()
  for b in "${backends[@]}"; do
    send "$b" "$kind" 20
    per[$b]=$(( $(counted "$b" "$kind") / requests ))
  done
  if [ "${#backends[@]}" = 2 ]; then
    printf '  %-44s %9d  (baseline %d: %s of it)\n' "${label[$kind]}" "${per[main]}" "${per[base]}" \
      "$(awk -v a="${per[main]}" -v b="${per[base]}" 'BEGIN { printf "%.3f", a / b }')"
  else
    printf '  %-44s %9d\n' "${label[$kind]}" "${per[main]}"
  fi
  unset per
done
echo "backend_instructions: profiles in $profiles (callgrind_annotate FILE)"
