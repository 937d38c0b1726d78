#!/usr/bin/env bash
# Realtime under load, on loopback: 200 sockets (half protocol 1.0.0, half
# 2.0.0, signed in as 20 different staff users) subscribed to inserts of
# buildings, while rows are written through the table interface and wrk
# loads the single-row read at 64 connections, for 60 s. Fails on any error
# reply, missing or repeated change event; reports the p99 latency from a
# write's start to each delivery, split at the start of the write's
# transaction, beside the writes' own answers and how late the load program's
# own event loops ran. Stops by itself.
#
#   bench/realtime_load.sh [BUILD_DIR] [SECONDS] [SOCKETS] [WRITES_PER_SECOND]
#
# BUILD_DIR defaults to scripts/run's build-release; QORIN_NO_BUILD=1 runs the
# binaries as they are; BACKEND_PROGRAM another backend (an older build, or
# the unoptimised one of scripts/test, to compare); REALTIME_REST_CONNECTIONS
# wrk's connections (64; 0 for no read load, to see what it costs the writes);
# REALTIME_CLIENT_THREADS the threads the sockets are read on (4);
# REALTIME_CLIENT_NICE their nice value (0; lower, to see how much of the
# latency is their own wait for a core); BACKEND_FLAGS the backend's flags
# (--connections-per-address 4096 when unset: all of it comes from one address).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-release}
seconds=${2:-60}
sockets=${3:-200}
rate=${4:-20}

. bench/backend_fixture.sh
require_tools realtime_load wrk psql curl
build_for_bench "$build" qorin-backend bench_realtime_load

work=$(mktemp -d /tmp/qorin-realtime-load.XXXXXX)
chmod 755 "$work"
# every socket and wrk connection comes from the one loopback address
BACKEND_FLAGS=${BACKEND_FLAGS---connections-per-address 4096}
start_loaded_backend "$build" "$work"

# 20 staff users (10 managers, 10 technicians), one token each
psql -q -d qorin_bench <<'SQL'
INSERT INTO auth.users (id, email, encrypted_password)
SELECT ('00000000-0000-4000-8000-1' || lpad(g::text, 11, '0'))::uuid, 'staff' || g || '@example.com',
       internal.crypt('bench-password', internal.gen_salt('bf', 4)) FROM generate_series(1, 20) g;
INSERT INTO public.profiles (id, email, name, role)
SELECT ('00000000-0000-4000-8000-1' || lpad(g::text, 11, '0'))::uuid, 'staff' || g || '@example.com', 'Personel ' || g,
       CASE WHEN g % 2 = 0 THEN 'manager' ELSE 'technician' END FROM generate_series(1, 20) g;
SQL
for g in $(seq 1 20); do
  curl -sf -X POST "$url/auth/v1/token?grant_type=password" -H "apikey: $anon" -H 'Content-Type: application/json' \
    -d "{\"email\":\"staff$g@example.com\",\"password\":\"bench-password\"}" |
    sed -n 's/.*"access_token":"\([^"]*\)".*/\1/p'
  echo  # the reply ends without a newline
done >"$work/tokens"
[ "$(grep -c . "$work/tokens")" = 20 ] || { echo "realtime_load: sign-in of the staff users failed" >&2; exit 1; }

echo "realtime_load: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at start"
single="$url/rest/v1/elevators?id=eq.E-000004242&select=*"
connections=${REALTIME_REST_CONNECTIONS:-64}
if [ "$connections" -gt 0 ]; then
  # the read load runs a little longer than the writes, so it covers all of them
  wrk -t4 -c"$connections" -d"$((seconds + 20))s" -H "apikey: $anon" -H "Authorization: Bearer $token" \
    -H 'Accept: application/vnd.pgrst.object+json' "$single" >"$work/wrk.out" 2>&1 &
  extra_pid=$!
fi
status=0
"$build/bin/bench_realtime_load" "$url" "$anon" "$work/tokens" "$token" "$sockets" "$seconds" "$rate" || status=$?
if [ "$connections" -gt 0 ]; then
  wait "$extra_pid" || true
  extra_pid=""
  echo "realtime_load: REST load beside it (single-row GET, $connections connections):" \
    "$(sed -n 's/^Requests\/sec:[[:space:]]*\([0-9.]*\).*/\1/p' "$work/wrk.out") req/s," \
    "non-2xx: $(sed -n 's/.*Non-2xx or 3xx responses: \([0-9]*\).*/\1/p' "$work/wrk.out" | grep . || echo 0)"
  grep -q "Non-2xx\|Socket errors" "$work/wrk.out" && status=1
else
  echo "realtime_load: no REST load beside it"
fi
echo "realtime_load: load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
exit "$status"
