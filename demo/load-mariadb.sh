#!/usr/bin/env bash
# Builds the demo databases on a MariaDB server reached through its socket. Each demo database
# becomes <prefix><name> with '-' turned into '_' (zvdemo_headoffice, zvdemo_pos_0001...);
# existing databases of those names are dropped first.
#   demo/load-mariadb.sh SOCKET [USER [PASSWORD [PREFIX]]]
# USER and PASSWORD default to ZUVEL_MYSQL_USER / ZUVEL_MYSQL_PASSWORD, else root without one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { sed -n '2,6p' "$0" >&2; exit 2; }
socket=$1
user=${2:-${ZUVEL_MYSQL_USER:-root}}
password=${3:-${ZUVEL_MYSQL_PASSWORD:-}}
prefix=${4:-zvdemo_}
command -v mysql >/dev/null || { echo "the mysql client is missing (scripts/install-deps)" >&2; exit 1; }

# The password goes through an option file, not the command line.
opts=$(mktemp)
trap 'rm -f "$opts"' EXIT
chmod 600 "$opts"
printf '[client]\nuser=%s\npassword=%s\nsocket=%s\ndefault-character-set=utf8mb4\n' \
  "$user" "$password" "$socket" >"$opts"
run() { mysql --defaults-extra-file="$opts" "$@"; }

grep -v '^#' "$here/data/databases.txt" | while read -r name file suffixes; do
  [ -n "$name" ] || continue
  db="$prefix${name//-/_}"
  run -e "DROP DATABASE IF EXISTS \`$db\`; CREATE DATABASE \`$db\` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"
  {
    cat "$here/schema/mariadb/schema.sql"
    [ "$name" != headoffice ] || cat "$here/schema/mariadb/documents.sql"
    for sfx in $suffixes; do
      sed "s/{SFX}/$sfx/g" "$here/schema/mariadb/sales.sql"
    done
    cat "$here/data/$file"
  } | run "$db"
  echo "$db"
done
