#!/usr/bin/env bash
# Runs the headless client against a real quiz-server over HTTPS on loopback, with a fresh
# data directory and a throw-away certificate authority, driven by one step script.
#   run-e2e.sh QUIZ QUIZ_SERVER MAKE_CERTS SCRIPT
# The script may use @OUT@ for the run's folder (screenshots go there), and these lines, which
# the client reads as comments:
#   #> server-args ARGS...     more options for quiz-server (the last of an option wins)
#   #> client-args ARGS...     more options for the client (--language fr, --seed N)
#   #> env NAME=VALUE          an environment variable for the client (the outside-service
#                              stand-ins' knobs: QUIZ_ADS_REWARD_STOCK=1, ...)
#   #> real-clock              the client runs on the real clock (waits are real seconds), for
#                              scripts that wait for the server's own timers
#   #> log TEXT                a line the client must have logged
#   #> log-count N TEXT        logged exactly N times
#   #> log-min N TEXT          logged at least N times
#   #> sql QUERY => RESULT     what the server's store answers afterwards (rows joined by ",")
#   #> file GLOB [=> TEXT]     a file of the run's folder (client/..., server/...) exists and
#                              holds TEXT
#   #> rgb-png GLOB            a file of the run's folder is a PNG of RGB pixels (no alpha)
#   #> sql-log QUERY => TEXT   the client logged TEXT followed by what the store answers (what
#                              the screens showed is what the server holds)
set -euo pipefail
quiz="$1" server="$2" make_certs="$3" script="$4"
work="$(mktemp -d "${TMPDIR:-/tmp}/quiz-e2e.XXXXXX")"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  if [ "${KEEP_E2E:-0}" = 1 ]; then echo "e2e: kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
"$make_certs" "$work/tls" >/dev/null
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
url="https://localhost:$port/"
read -r -a extra <<<"$(sed -n 's/^#> server-args //p' "$script" | tr '\n' ' ')"
"$server" --data-dir "$work/server" --listen "127.0.0.1:$port" \
  --tls-cert "$work/tls/server.pem" --tls-key "$work/tls/server.key" \
  --public-url "$url" --default-country fr --seed --bot-delay 1 --min-answer-seconds 0 "${extra[@]}" \
  >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 200); do
  curl -s --cacert "$work/tls/ca.pem" -o /dev/null "${url}languages" && break
  kill -0 "$server_pid" 2>/dev/null || { echo "e2e: server died"; cat "$work/server.log"; exit 1; }
  sleep 0.05
done
mkdir -p "$work/out"
sed "s#@OUT@#$work/out#g" "$script" > "$work/run.script"
clock=(--fast-clock)
grep -q '^#> real-clock' "$script" && clock=()
read -r -a client_extra <<<"$(sed -n 's/^#> client-args //p' "$script" | tr '\n' ' ')"
client_env=()
while IFS= read -r assignment; do client_env+=("$assignment"); done < <(sed -n 's/^#> env //p' "$script")
status=0
env "${client_env[@]}" "$quiz" --data-dir "$work/client" --server "$url" --ca-file "$work/tls/ca.pem" \
  --headless "${clock[@]}" "${client_extra[@]}" --script "$work/run.script" >"$work/client.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "e2e: client exited with $status; client log:"; tail -n 80 "$work/client.log"
  echo "e2e: server log:"; tail -n 40 "$work/server.log"
  exit 1
fi
# "#> log TEXT" lines of the script name lines the client must have logged by the end: the
# client ignores them as comments; they prove what the screens alone cannot show.
while IFS= read -r want; do
  if ! grep -qF -- "$want" "$work/client.log"; then
    echo "e2e: the client never logged: $want"; tail -n 60 "$work/client.log"; exit 1
  fi
done < <(sed -n 's/^#> log //p' "$script")
count_check() {  # count_check OP N TEXT
  local seen
  seen="$(grep -cF -- "$3" "$work/client.log" || true)"
  if ! [ "$seen" "$1" "$2" ]; then
    echo "e2e: the client logged \"$3\" $seen times (wanted $1 $2)"; tail -n 60 "$work/client.log"; exit 1
  fi
}
while read -r n want; do count_check -eq "$n" "$want"; done < <(sed -n 's/^#> log-count //p' "$script")
while read -r n want; do count_check -ge "$n" "$want"; done < <(sed -n 's/^#> log-min //p' "$script")
while IFS= read -r check; do
  query="${check%% => *}" expected="${check#* => }"
  got="$(python3 -c 'import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); print(",".join(str(v) for r in c.execute(sys.argv[2]) for v in r))' \
    "$work/server/quiz.sqlite" "$query")"
  if [ "$got" != "$expected" ]; then
    echo "e2e: the server's store answers \"$got\" to: $query (wanted \"$expected\")"; tail -n 40 "$work/server.log"; exit 1
  fi
done < <(sed -n 's/^#> sql //p' "$script")
while IFS= read -r check; do
  query="${check%% => *}" prefix="${check#* => }"
  got="$(python3 -c 'import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); print(",".join(str(v) for r in c.execute(sys.argv[2]) for v in r))' \
    "$work/server/quiz.sqlite" "$query")"
  if ! grep -qF -- "$prefix$got" "$work/client.log"; then
    echo "e2e: the client never logged \"$prefix$got\" (the store answers \"$got\" to: $query)"; tail -n 40 "$work/client.log"; exit 1
  fi
done < <(sed -n 's/^#> sql-log //p' "$script")
while IFS= read -r check; do
  pattern="${check%% => *}" want=""
  [ "$pattern" != "$check" ] && want="${check#* => }"
  # shellcheck disable=SC2086
  found="$(cd "$work" && ls -1 $pattern 2>/dev/null | head -n 1 || true)"
  if [ -z "$found" ]; then echo "e2e: no file $pattern in the run's folder"; exit 1; fi
  if [ -n "$want" ] && ! grep -qF -- "$want" "$work/$found"; then
    echo "e2e: $found does not hold: $want"; cat "$work/$found"; exit 1
  fi
done < <(sed -n 's/^#> file //p' "$script")
while IFS= read -r pattern; do
  # shellcheck disable=SC2086
  found="$(cd "$work" && ls -1 $pattern 2>/dev/null | head -n 1 || true)"
  if [ -z "$found" ] || ! python3 -c 'import sys; h=open(sys.argv[1],"rb").read(26); sys.exit(0 if h[1:4]==b"PNG" and h[25]==2 else 1)' "$work/$found"; then
    echo "e2e: $pattern is not an RGB PNG in the run's folder"; exit 1
  fi
done < <(sed -n 's/^#> rgb-png //p' "$script")
echo "e2e: $(basename "$script") passed"
