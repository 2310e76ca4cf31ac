#!/usr/bin/env python3
"""Writes demo/schema/<dialect>/*.sql and demo/data/*.sql.

A developer's tool: the build and the tests use the written files, which are kept in the
repository. Run it again after changing schema_def.py or demo_data.py:  python3 demo/tools/generate.py
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import demo_data  # noqa: E402
from schema_def import SALES, STATION, SUFFIX_TOKEN, SYSTEM_AND_OFFICE  # noqa: E402
from schema_docs import DOCUMENTS  # noqa: E402

DEMO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

TYPES = {
    "sqlite": {"int": "INTEGER", "money": "NUMERIC(19,4)", "date": "DATE", "time": "TIME",
               "datetime": "DATETIME", "stamp": "VARCHAR(17)", "str": "VARCHAR(%d)"},
    "mariadb": {"int": "INT", "money": "DECIMAL(19,4)", "date": "DATE", "time": "TIME",
                "datetime": "DATETIME", "stamp": "VARCHAR(17)", "str": "VARCHAR(%d)"},
    # Firebird 3 keeps at most 18 digits in an exact numeric.
    "firebird": {"int": "INTEGER", "money": "DECIMAL(18,4)", "date": "DATE", "time": "TIME",
                 "datetime": "TIMESTAMP", "stamp": "VARCHAR(17)", "str": "VARCHAR(%d)"},
}

HEADER = "-- Written by demo/tools/generate.py from demo/tools/schema_def.py; edit those, not this file.\n"


def column_type(dialect, kind):
    if kind.startswith("str:"):
        return TYPES[dialect]["str"] % int(kind[4:])
    return TYPES[dialect][kind]


def column_default(kind):
    if kind in ("int", "money"):
        return " DEFAULT 0"
    if kind.startswith("str:") or kind == "stamp":
        return " DEFAULT ''"
    return ""


def unique_word(index):
    # An index given as (suffix, columns, "unique") admits each combination of values once.
    return "UNIQUE " if len(index) > 2 and index[2] == "unique" else ""


def table_ddl(dialect, name, columns, indexes):
    lines = []
    for i, (col, kind) in enumerate(columns):
        if i == 0:
            lines.append("  %s %s NOT NULL" % (col, column_type(dialect, kind)))
        else:
            lines.append("  %s %s%s" % (col, column_type(dialect, kind), column_default(kind)))
    lines.append("  CONSTRAINT PK_%s PRIMARY KEY (%s)" % (name, columns[0][0]))
    tail = ""
    if dialect == "mariadb":
        # Indexes inside the table statement: one statement per table is much faster on InnoDB.
        for index in indexes:
            suffix, cols = index[0], index[1]
            lines.append("  %sKEY X%s_%s (%s)" % (unique_word(index), name, suffix, ", ".join(cols)))
        tail = " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci"
    out = "CREATE TABLE %s (\n%s\n)%s;\n" % (name, ",\n".join(lines), tail)
    if dialect != "mariadb":
        for index in indexes:
            suffix, cols = index[0], index[1]
            out += "CREATE %sINDEX X%s_%s ON %s (%s);\n" % (unique_word(index), name, suffix, name, ", ".join(cols))
    return out


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def write_schema():
    for dialect in TYPES:
        folder = os.path.join(DEMO, "schema", dialect)
        text = HEADER + "-- Every demo database: system tables, address book, document numbers, company\n"
        text += "-- information, and the master tables of a POS station.\n\n"
        for name, columns, indexes in SYSTEM_AND_OFFICE + STATION:
            text += table_ddl(dialect, name, columns, indexes) + "\n"
        write(os.path.join(folder, "schema.sql"), text)
        text = HEADER + "-- The table set of one station period; %s stands for the table suffix\n" % SUFFIX_TOKEN
        text += "-- (POSCONTROL.POSC_TABLE).\n\n"
        for letter, columns, indexes in SALES:
            text += table_ddl(dialect, letter + SUFFIX_TOKEN, columns, indexes) + "\n"
        write(os.path.join(folder, "sales.sql"), text)
        text = HEADER.replace("schema_def.py", "schema_docs.py")
        text += "-- The accounting document tables of the head office database.\n\n"
        for name, columns, indexes in DOCUMENTS:
            text += table_ddl(dialect, name, columns, indexes) + "\n"
        write(os.path.join(folder, "documents.sql"), text)


def sql_value(value):
    if value is None:
        return "NULL"
    if isinstance(value, bool):
        raise TypeError("no booleans in the demo data")
    if isinstance(value, int):
        return str(value)
    if isinstance(value, demo_data.Decimal):
        return format(value.normalize(), "f") if value != 0 else "0"
    if isinstance(value, str):
        if "\\" in value:
            raise ValueError("backslash in demo data: " + value)
        return "'" + value.replace("'", "''") + "'"
    raise TypeError(repr(value))


def all_tables():
    cols = {}
    for name, columns, _ in SYSTEM_AND_OFFICE + STATION + DOCUMENTS:
        cols[name] = [c for c, _ in columns]
    return cols


def sales_columns(letter):
    for l, columns, _ in SALES:
        if l == letter:
            return [c for c, _ in columns]
    raise KeyError(letter)


def insert_text(table, columns, row):
    missing = [c for c in row if c not in columns]
    if missing:
        raise KeyError("%s: unknown columns %s" % (table, missing))
    names = [c for c in columns if c in row]
    return "INSERT INTO %s (%s) VALUES (%s);\n" % (
        table, ", ".join(names), ", ".join(sql_value(row[c]) for c in names))


def write_data():
    cols = all_tables()
    manifest = []
    for db in demo_data.databases():
        text = HEADER.replace("schema_def.py", "demo_data.py") + "-- %s\n" % db.title
        for table, rows in db.tables:
            text += "\n"
            for row in rows:
                if table[0] in "HDPL" and table not in cols:
                    text += insert_text(table, sales_columns(table[0]), row)
                else:
                    text += insert_text(table, cols[table], row)
        write(os.path.join(DEMO, "data", db.file), text)
        manifest.append("%-12s %-16s %s" % (db.name, db.file, " ".join(db.suffixes)))
    text = "# Demo databases: name, data script, table-set suffixes (schema/<dialect>/sales.sql each).\n"
    text += "# Every database gets schema/<dialect>/schema.sql first.\n"
    write(os.path.join(DEMO, "data", "databases.txt"), text + "\n".join(manifest).rstrip() + "\n")


if __name__ == "__main__":
    write_schema()
    write_data()
