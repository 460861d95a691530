#!/usr/bin/env bash
# Runs a command beside a throw-away PostgreSQL cluster in a temporary folder, reached over a
# Unix socket in that folder, and removes the cluster afterwards. The command finds it in
# QUIZ_TEST_DATABASE (libpq key=value words). As root, the cluster runs as the `postgres`
# user (PostgreSQL refuses to run as root). Exits 77 (skipped) where PostgreSQL is missing.
#   tools/with-postgres.sh COMMAND [ARGS...]
set -euo pipefail
bin=""
for d in /usr/lib/postgresql/*/bin; do [ -x "$d/initdb" ] && bin="$d"; done
if [ -z "$bin" ]; then
  echo "with-postgres: PostgreSQL is not installed (tools/packages.txt lists it): skipping $*" >&2
  exit 77  # CTest's skip code for these tests
fi
dir="$(mktemp -d /tmp/quiz-pg.XXXXXX)"
as=()
if [ "$(id -u)" = 0 ]; then
  chown postgres: "$dir"
  as=(runuser -u postgres --)
fi
cleanup() {
  "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap cleanup EXIT
"${as[@]}" "$bin/initdb" -D "$dir/data" -U quiz --auth=trust -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 ||
  { cat "$dir/initdb.log" >&2; exit 1; }
# Only the socket in the folder, no TCP port; fsync off: the cluster lives for one test run.
# QUIZ_PG_OPTIONS adds settings (profiling: "-c shared_preload_libraries=pg_stat_statements").
"${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -s \
  -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300 ${QUIZ_PG_OPTIONS:-}" start ||
  { cat "$dir/server.log" >&2; exit 1; }
export QUIZ_TEST_DATABASE="host=$dir user=quiz dbname=postgres"
# The postmaster, whose children are the backends (the server benchmark shows their CPU use).
QUIZ_TEST_PG_PID="$(head -1 "$dir/data/postmaster.pid")"
export QUIZ_TEST_PG_PID
set +e
"$@"
rc=$?
set -e
exit $rc
