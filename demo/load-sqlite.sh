#!/usr/bin/env bash
# Builds the demo's SQLite databases in a folder (default: the current folder) and puts
# DConnect.ini beside them. Existing database files there are replaced.
#   demo/load-sqlite.sh [folder]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
target=${1:-.}
mkdir -p "$target"
command -v sqlite3 >/dev/null || { echo "sqlite3 is missing (scripts/install-deps)" >&2; exit 1; }

grep -v '^#' "$here/data/databases.txt" | while read -r name file suffixes; do
  [ -n "$name" ] || continue
  db="$target/$name.db"
  rm -f "$db"
  {
    echo "BEGIN;"
    cat "$here/schema/sqlite/schema.sql"
    [ "$name" != headoffice ] || cat "$here/schema/sqlite/documents.sql"
    for sfx in $suffixes; do
      sed "s/{SFX}/$sfx/g" "$here/schema/sqlite/sales.sql"
    done
    cat "$here/data/$file"
    echo "COMMIT;"
  } | sqlite3 -bail "$db"
  echo "$db"
done
cp "$here/DConnect.ini" "$target/DConnect.ini"
