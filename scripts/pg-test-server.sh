#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests and benchmarks.
#
#   scripts/pg-test-server.sh start [DIR]    makes and starts a server in DIR (a new
#                                           temporary folder when not given); prints
#                                           the path of its env file
#   scripts/pg-test-server.sh stop DIR|ENV   stops the server and removes its folder
#
# The server listens only on a Unix socket in its own folder, so nothing on the
# network can reach it and several of them never clash. The env file holds
# PGHOST, PGPORT, PGUSER and PGDATABASE lines (KEY=value, nothing quoted), so
#   set -a; . "$ENV"; set +a
# points psql and libpq at it. The server refuses to run as root: as root it runs
# as the postgres system user, otherwise as the current user.
#
# With PG_TEST_TLS=1 the server also listens on 127.0.0.1 (a free port of its
# own) with TLS on, over a self-made certificate, for the tests of encrypted
# connections; the env file then has a TLSHOST line as well.
#
# Exit codes: 0 done, 1 failed (the server log is printed), 2 wrong usage,
# 3 PostgreSQL is not installed (the tests skip then).
set -euo pipefail

MARK=.tervane-pg-test
PORT=5432
DB=tervane

die() { echo "pg-test-server: $*" >&2; exit 1; }

find_bindir() {
  if [ -n "${PG_BINDIR:-}" ] && [ -x "$PG_BINDIR/initdb" ]; then
    echo "$PG_BINDIR"; return 0
  fi
  local d
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -t/ -k5 -V -r); do
    if [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ]; then echo "$d"; return 0; fi
  done
  if command -v initdb >/dev/null 2>&1; then dirname "$(command -v initdb)"; return 0; fi
  return 1
}

if [ "$(id -u)" -eq 0 ]; then
  getent passwd postgres >/dev/null || die "running as root needs the postgres system user"
  RUN=(runuser -u postgres --)
  OWNER=postgres
else
  RUN=()
  OWNER=$(id -un)
fi
as_owner() { "${RUN[@]}" "$@"; }

# A TCP port nothing on this machine listens on yet.
free_port() {
  local p
  for p in $(seq $((20000 + RANDOM % 20000)) 1 45000); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return 0; fi
  done
  die "no free port"
}

start() {
  local bindir
  if ! bindir=$(find_bindir); then
    echo "pg-test-server: PostgreSQL is not installed (no initdb; apt-get install postgresql)" >&2
    exit 3
  fi
  local dir="${1:-}"
  if [ -z "$dir" ]; then
    # Under /tmp, which the postgres user can always reach.
    dir=$(mktemp -d "${TMPDIR:-/tmp}/tervane-pg.XXXXXX")
  else
    mkdir -p "$dir"
    [ -z "$(ls -A "$dir")" ] || die "$dir is not empty"
  fi
  dir=$(cd "$dir" && pwd)
  case "$dir" in *[[:space:]]*) die "the folder's path may hold no blanks: $dir" ;; esac
  touch "$dir/$MARK"
  [ -n "${RUN[*]}" ] && chown "$OWNER" "$dir"
  chmod 700 "$dir"

  # UTF-8 with ICU as the default collation, so that lower() and ilike fold
  # every alphabet whatever locales the machine has.
  if ! as_owner "$bindir/initdb" -D "$dir/data" -U "$OWNER" --auth=trust --encoding=UTF8 \
      --locale=C.UTF-8 --locale-provider=icu --icu-locale=und --no-sync >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2
    die "initdb failed in $dir"
  fi
  local listen="''" tls=""
  if [ "${PG_TEST_TLS:-0}" = "1" ]; then
    command -v openssl >/dev/null 2>&1 || die "PG_TEST_TLS needs openssl"
    if ! as_owner openssl req -new -x509 -days 2 -nodes -subj "/CN=localhost" \
        -keyout "$dir/data/server.key" -out "$dir/data/server.crt" >"$dir/openssl.log" 2>&1; then
      cat "$dir/openssl.log" >&2
      die "no certificate made"
    fi
    chmod 600 "$dir/data/server.key"
    PORT=$(free_port)
    listen="'127.0.0.1'"
    tls="-c ssl=on -c ssl_cert_file=server.crt -c ssl_key_file=server.key"
  fi
  # Durability is worthless for a server that lives for one test run.
  if ! as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses=$listen -c unix_socket_directories='$dir' -c port=$PORT -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=60 $tls" \
      start >/dev/null 2>&1; then
    cat "$dir/server.log" >&2 || true
    die "the server did not start in $dir"
  fi
  if ! as_owner "$bindir/createdb" -h "$dir" -p "$PORT" -U "$OWNER" "$DB" 2>"$dir/createdb.log"; then
    cat "$dir/createdb.log" >&2
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
    die "createdb failed"
  fi
  {
    echo "PGHOST=$dir"
    echo "PGPORT=$PORT"
    echo "PGUSER=$OWNER"
    echo "PGDATABASE=$DB"
    [ -z "$tls" ] || echo "TLSHOST=127.0.0.1"
  } >"$dir/env"
  chmod 644 "$dir/env"
  echo "$dir/env"
}

stop() {
  local target="${1:-}"
  [ -n "$target" ] || { echo "usage: $0 stop DIR|ENV" >&2; exit 2; }
  local dir="$target"
  [ -f "$target" ] && dir=$(dirname "$target")
  [ -d "$dir" ] || return 0
  # Only a folder this script made is ever removed.
  [ -f "$dir/$MARK" ] || die "$dir was not made by this script; left as it is"
  local bindir
  if bindir=$(find_bindir) && [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

case "${1:-}" in
  start) shift; start "$@" ;;
  stop) shift; stop "$@" ;;
  *) echo "usage: $0 start [DIR] | stop DIR|ENV" >&2; exit 2 ;;
esac
