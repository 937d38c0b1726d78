# Sourced by the backend load scripts: a private cluster in $2/pg, the
# backend of build $1 on a free loopback port, 2,000 buildings and 10,000
# elevators, and a manager signed in. Sets url, anon, token and backend_pid
# (stop_loaded_backend, run by the EXIT trap set here, stops both and the
# process in extra_pid). Extra backend flags: BACKEND_FLAGS; another backend
# program than the build's (an older one, to compare): BACKEND_PROGRAM.
# start_baseline_backend PROGRAM starts a second backend, on a database of its
# own in the same cluster with the same rows, and sets base_url, base_anon and
# base_token, so that two backends can be loaded in turn in one run.
# require_tools NAME TOOL...: fails naming the first tool missing.
require_tools() {
  local name=$1 tool; shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is missing (scripts/bootstrap installs it)" >&2; exit 1; }
  done
}
# build_for_bench BUILD_DIR TARGET...: configured as Release when new;
# QORIN_NO_BUILD=1 runs what is there.
build_for_bench() {
  local build=$1; shift
  [ "${QORIN_NO_BUILD:-0}" = 1 ] && return 0
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$build" -j"${QORIN_BENCH_JOBS:-4}" --target "$@" >/dev/null
}
backend_pid=""
base_pid=""
extra_pid=""
stop_loaded_backend() {
  [ -n "$extra_pid" ] && kill "$extra_pid" 2>/dev/null || true
  [ -n "$backend_pid" ] && kill "$backend_pid" 2>/dev/null && wait "$backend_pid" 2>/dev/null || true
  [ -n "$base_pid" ] && kill "$base_pid" 2>/dev/null && wait "$base_pid" 2>/dev/null || true
  scripts/pg stop "$fixture_work/pg" >/dev/null 2>&1 || true
  rm -rf "$fixture_work"
}

# start_backend PROGRAM DATABASE NAME: the backend on its own seeded database;
# sets NAME_url, NAME_anon, NAME_token and NAME_pid.
start_backend() {
  local program=$1 db=$2 name=$3 dir="$fixture_work/$3"
  mkdir -p "$dir"
  createdb "$db"
  # shellcheck disable=SC2086
  "$program" --port 0 --data-dir "$dir/data" --write-env "$dir/env" ${BACKEND_FLAGS:-} \
    --database "host=$PGHOST port=$PGPORT user=$PGUSER password=$PGPASSWORD dbname=$db" >"$dir.log" 2>&1 &
  declare -g "${name}_pid=$!"
  for _ in $(seq 1 "${BACKEND_START_TRIES:-100}"); do [ -s "$dir/env" ] && break; sleep 0.1; done
  [ -s "$dir/env" ] || { cat "$dir.log" >&2; exit 1; }
  local url anon token
  url=$(sed -n 's/^SUPABASE_URL=//p' "$dir/env")
  anon=$(sed -n 's/^SUPABASE_ANON_KEY=//p' "$dir/env")

  psql -q -d "$db" <<'SQL'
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
  declare -g "${name}_url=$url" "${name}_anon=$anon" "${name}_token=$token"
}

start_loaded_backend() {
  local build=$1 work=$2
  fixture_work=$work
  trap stop_loaded_backend EXIT
  scripts/pg start "$work/pg" >/dev/null
  set -a; . "$work/pg/cluster.env"; set +a
  createdb pgbench_bench
  start_backend "${BACKEND_PROGRAM:-$build/bin/qorin-backend}" qorin_bench main
  # shellcheck disable=SC2154
  url=$main_url anon=$main_anon token=$main_token backend_pid=$main_pid
}

# The requests the load scripts send, once the rows are in: single, fifty,
# rpc with rpc_body, edge with edge_body.
load_requests() {
  single="/rest/v1/elevators?id=eq.E-000004242&select=*"
  ids=$(psql -tA -d qorin_bench -c "SELECT string_agg(md5('b' || g)::uuid::text, ',') FROM generate_series(1, 10) g")
  fifty="/rest/v1/elevators?select=*,buildings(name,address)&building_id=in.($ids)&order=id&limit=50"
  rpc="/rest/v1/rpc/should_send_notification"
  rpc_body='{"p_user_id":"00000000-0000-4000-8000-000000000001","p_notification_type":"NotificationType.maintenanceReminder"}'
  edge="/functions/v1/elevator-operations"
  edge_body='{"action":"getElevator","data":{"id":"E-000004242"}}'
}

start_baseline_backend() {
  start_backend "$1" qorin_bench_base base
}
