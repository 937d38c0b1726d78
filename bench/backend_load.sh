#!/usr/bin/env bash
# Load run of the local backend on loopback, beside pgbench -S on the same
# cluster: a single-row read and a 50-row read with one embedded relation,
# both as a signed-in manager (row rules apply). Prints requests per second
# and the ratio to pgbench's select-only transactions per second.
#
#   bench/backend_load.sh [BUILD_DIR] [SECONDS] [CONNECTIONS]
#
# BUILD_DIR defaults to build-release (configured and built here as Release).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-release}
seconds=${2:-10}
connections=${3:-16}
threads=4

for tool in wrk pgbench psql curl; do
  command -v "$tool" >/dev/null || { echo "backend_load: $tool is missing (scripts/bootstrap installs it)" >&2; exit 1; }
done
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target qorin-backend >/dev/null

work=$(mktemp -d /tmp/qorin-load.XXXXXX)
chmod 755 "$work"
backend_pid=""
cleanup() {
  [ -n "$backend_pid" ] && kill "$backend_pid" 2>/dev/null && wait "$backend_pid" 2>/dev/null || true
  scripts/pg stop "$work/pg" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

scripts/pg start "$work/pg" >/dev/null
set -a; . "$work/pg/cluster.env"; set +a
createdb qorin_bench
createdb pgbench_bench

"$build/bin/qorin-backend" --port 0 --data-dir "$work/data" --write-env "$work/env" \
  --database "host=$PGHOST port=$PGPORT user=$PGUSER password=$PGPASSWORD dbname=qorin_bench" >"$work/backend.log" 2>&1 &
backend_pid=$!
for _ in $(seq 1 100); do [ -s "$work/env" ] && break; sleep 0.1; done
[ -s "$work/env" ] || { cat "$work/backend.log" >&2; exit 1; }
url=$(sed -n 's/^SUPABASE_URL=//p' "$work/env")
anon=$(sed -n 's/^SUPABASE_ANON_KEY=//p' "$work/env")

# 2,000 buildings and 10,000 elevators; one manager to sign in as
psql -q -d qorin_bench <<'SQL'
INSERT INTO auth.users (id, email, encrypted_password)
VALUES ('00000000-0000-4000-8000-000000000001', 'bench.manager@example.com',
        internal.crypt('bench-password', internal.gen_salt('bf', 4)));
INSERT INTO public.profiles (id, email, name, role)
VALUES ('00000000-0000-4000-8000-000000000001', 'bench.manager@example.com', 'Bench Manager', 'manager');
INSERT INTO public.buildings (id, name, address, district, province)
SELECT md5('b' || g)::uuid, 'Bina ' || g, 'Atatürk Cad. No ' || g, 'Kadıköy', 'İstanbul' FROM generate_series(1, 2000) g;
INSERT INTO public.elevators (id, building_id, serial_number, custom_label, manufacturer, capacity_kg, floors_served)
SELECT 'E-' || lpad(g::text, 9, '0'), md5('b' || (g % 2000 + 1))::uuid, 'SN' || g, 'A Blok Asansör ' || (g % 4 + 1),
       'Qorin', 630, 8 FROM generate_series(1, 10000) g;
ANALYZE;
SQL
token=$(curl -sf -X POST "$url/auth/v1/token?grant_type=password" -H "apikey: $anon" -H 'Content-Type: application/json' \
  -d '{"email":"bench.manager@example.com","password":"bench-password"}' | sed -n 's/.*"access_token":"\([^"]*\)".*/\1/p')
[ -n "$token" ] || { echo "backend_load: sign-in failed" >&2; exit 1; }

single="$url/rest/v1/elevators?id=eq.E-000004242&select=*"
fifty="$url/rest/v1/elevators?select=*,buildings(name,address)&building_id=in.(%s)&order=id&limit=50"
ids=$(psql -tA -d qorin_bench -c "SELECT string_agg(md5('b' || g)::uuid::text, ',') FROM generate_series(1, 10) g")
fifty=$(printf "$fifty" "$ids")
# check both answers before loading them
[ "$(curl -sf "$single" -H "apikey: $anon" -H "Authorization: Bearer $token" | grep -o '"id"' | wc -l)" = 1 ]
[ "$(curl -sf "$fifty" -H "apikey: $anon" -H "Authorization: Bearer $token" | grep -o '"serial_number"' | wc -l)" = 50 ]

rps() { sed -n 's/^Requests\/sec:[[:space:]]*\([0-9.]*\).*/\1/p'; }
echo "load: $seconds s each, $connections connections, $threads threads, $(nproc) cores"
single_rps=$(wrk -t"$threads" -c"$connections" -d"${seconds}s" -H "apikey: $anon" -H "Authorization: Bearer $token" \
  -H 'Accept: application/vnd.pgrst.object+json' "$single" | rps)
fifty_rps=$(wrk -t"$threads" -c"$connections" -d"${seconds}s" -H "apikey: $anon" -H "Authorization: Bearer $token" \
  "$fifty" | rps)

pgbench -q -i -s 10 pgbench_bench >/dev/null 2>&1
pg_tps=$(pgbench -S -n -c "$connections" -j "$threads" -T "$seconds" pgbench_bench 2>/dev/null |
  sed -n 's/^tps = \([0-9.]*\).*/\1/p' | tail -1)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '%-42s %10.0f req/s  (%s of pgbench -S)\n' "single-row read (object)" "$single_rps" "$(ratio "$single_rps" "$pg_tps")"
printf '%-42s %10.0f req/s  (%s of pgbench -S)\n' "50-row read with one embedded relation" "$fifty_rps" "$(ratio "$fifty_rps" "$pg_tps")"
printf '%-42s %10.0f tps\n' "pgbench -S (same cluster)" "$pg_tps"
