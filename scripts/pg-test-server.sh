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
  # Durability is worthless for a server that lives for one test run.
  if ! as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c port=$PORT -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=60" \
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
