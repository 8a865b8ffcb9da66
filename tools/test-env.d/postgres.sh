# Sourced by tools/run-tests: starts a throwaway PostgreSQL 15 server for the services' tests,
# listening only on a socket in a private temporary folder, and exports
#   CORVANE_TEST_PG_URL   postgresql://postgres@localhost/corvane_test?host=<socket dir>
# When it cannot start, CORVANE_TEST_PG_ERROR says why and the PostgreSQL tests fail with it.
# The server is stopped by the cleanup that run-tests runs at exit (corvane_cleanup).
corvane_pg_bin=/usr/lib/postgresql/15/bin
corvane_pg_start() {
  if [ ! -x "$corvane_pg_bin/initdb" ]; then
    export CORVANE_TEST_PG_ERROR="PostgreSQL 15 is not installed ($corvane_pg_bin/initdb missing; install postgresql)"
    return 0
  fi
  CORVANE_PG_DIR=$(mktemp -d "${TMPDIR:-/tmp}/corvane-pg.XXXXXX")
  local as=()
  if [ "$(id -u)" = 0 ]; then
    # initdb refuses root: the cluster belongs to the postgres user.
    chown postgres: "$CORVANE_PG_DIR"
    as=(runuser -u postgres --)
  fi
  if ! "${as[@]}" "$corvane_pg_bin/initdb" -D "$CORVANE_PG_DIR/data" -A trust -U postgres --no-sync \
        >"$CORVANE_PG_DIR/initdb.log" 2>&1; then
    export CORVANE_TEST_PG_ERROR="initdb failed: $(tail -n 5 "$CORVANE_PG_DIR/initdb.log" | tr '\n' ' ')"
    return 0
  fi
  if ! "${as[@]}" "$corvane_pg_bin/pg_ctl" -D "$CORVANE_PG_DIR/data" -l "$CORVANE_PG_DIR/server.log" -w -t 60 \
        -o "-k $CORVANE_PG_DIR -c listen_addresses= -c max_connections=400 -F" start >/dev/null 2>&1; then
    export CORVANE_TEST_PG_ERROR="the PostgreSQL server did not start: $(tail -n 5 "$CORVANE_PG_DIR/server.log" | tr '\n' ' ')"
    return 0
  fi
  corvane_cleanup="${corvane_cleanup:+$corvane_cleanup; }corvane_pg_stop"
  if ! "${as[@]}" "$corvane_pg_bin/createdb" -h "$CORVANE_PG_DIR" -U postgres corvane_test >/dev/null 2>&1; then
    export CORVANE_TEST_PG_ERROR="createdb failed"
    return 0
  fi
  export CORVANE_TEST_PG_URL="postgresql://postgres@localhost/corvane_test?host=$CORVANE_PG_DIR"
  echo "test-env: PostgreSQL 15 on socket $CORVANE_PG_DIR"
}
corvane_pg_stop() {
  [ -n "${CORVANE_PG_DIR:-}" ] || return 0
  local as=()
  [ "$(id -u)" = 0 ] && as=(runuser -u postgres --)
  "${as[@]}" "$corvane_pg_bin/pg_ctl" -D "$CORVANE_PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$CORVANE_PG_DIR"
  CORVANE_PG_DIR=
}
# Until run-tests installs its own trap (which runs corvane_cleanup), stop the server on any exit.
trap 'eval "${corvane_cleanup:-}"' EXIT
corvane_pg_start
