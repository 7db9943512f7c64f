#!/usr/bin/python3
"""Builds the fixed-transducer plug-in's property database from its SQL text and checks
every row against what the plug-in relies on. Usage: build_property_db.py <sql>... <db>
(the SQL files run in the order given).

The database is written to a temporary file beside <db> and renamed over it only when
every row passes; a failure names the table, the row id and the rule, and exits 1."""

import os
import sqlite3
import sys

NAME_CHARS = 50
ABBREVIATION_CHARS = 20
INT32_MAX = 2**31 - 1

# table: (id column, highest id, name column, abbreviation column,
#         {column: rule}) with rules "positive", "non-negative", "mount", "real"
TABLES = {
    "TransducerProperties": ("TransducerID", INT32_MAX, "TransducerName", "TransducerAbbrvName", {
        "TransducerCorrCoef": "real", "TransducerSoundSpeed": "positive", "TransducerAngle": "real",
        "TransducerOffset": "real", "TransducerTravelTime": "real"}),
    "TransducerPropertiesFixed": ("TransducerID", INT32_MAX, "TransducerName", "TransducerAbbrvName", {
        "TransducerMount": "mount", "TransducerCorrCoef": "real", "TransducerSpacing": "positive",
        "TransducerPipeDiameter": "positive", "TransducerTravelTime": "real"}),
    "PipeProperties": ("PipeID", INT32_MAX, "PipeName", "PipeAbbrvName", {
        "PipeSoundSpeed": "positive", "PipeRoughness": "non-negative"}),
    "LinerProperties": ("LinerID", INT32_MAX, "LinerName", "LinerAbbrvName", {
        "LinerSoundSpeed": "positive", "LinerRoughness": "non-negative"}),
    "FluidProperties": ("FluidID", 65535, "FluidName", "FluidAbbrvName", {
        "FluidSoundSpeed": "positive", "FluidAbsViscosity": "non-negative",
        "FluidHeatCapacity": "non-negative", "FluidSpecGravity": "positive"}),
}
FIRST_ID = 1000


def is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool) and value == value


def check_value(rule, value):
    if not is_number(value):
        return "is not a number"
    if rule == "positive" and not value > 0:
        return "must be greater than 0"
    if rule == "non-negative" and not value >= 0:
        return "must not be negative"
    if rule == "mount" and (not isinstance(value, int) or value not in (0, 1, 2, 4)):
        return "must be a traverse count of 0, 1, 2 or 4"
    return None


def lint(db):
    problems = []
    for table, (id_column, highest, name, abbreviation, columns) in TABLES.items():
        exists = db.execute("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?", (table,)).fetchone()[0]
        if not exists:
            problems.append(f"{table}: table missing")
            continue
        wanted = [id_column, name, abbreviation] + list(columns)
        rows = db.execute(f"SELECT {', '.join(wanted)} FROM {table}").fetchall()
        seen = set()
        for row in rows:
            values = dict(zip(wanted, row))
            row_id = values[id_column]
            where = f"{table} row {row_id!r}"
            if not isinstance(row_id, int) or not FIRST_ID <= row_id <= highest:
                problems.append(f"{where}: {id_column} must be an integer from {FIRST_ID} to {highest}")
            elif row_id in seen:
                problems.append(f"{where}: {id_column} repeated")
            seen.add(row_id)
            text = values[name]
            if not isinstance(text, str) or not 1 <= len(text) <= NAME_CHARS:
                problems.append(f"{where}: {name} must be a text of 1 to {NAME_CHARS} characters")
            text = values[abbreviation]
            if not isinstance(text, str) or len(text) > ABBREVIATION_CHARS:
                problems.append(f"{where}: {abbreviation} must be a text of at most {ABBREVIATION_CHARS} characters")
            for column, rule in columns.items():
                problem = check_value(rule, values[column])
                if problem:
                    problems.append(f"{where}: {column} {problem}")
    return problems


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sql_paths, db_path = sys.argv[1:-1], sys.argv[-1]
    sql_path = sql_paths[-1]
    sql = ""
    for path in sql_paths:
        with open(path, encoding="utf-8") as f:
            sql += f.read() + "\n"
    temp = db_path + ".tmp"
    if os.path.exists(temp):
        os.remove(temp)
    db = sqlite3.connect(temp)
    try:
        db.executescript(sql)
        db.commit()
        problems = lint(db)
    except sqlite3.Error as error:
        problems = [f"{sql_path}: {error}"]
    finally:
        db.close()
    if problems:
        os.remove(temp)
        for problem in problems:
            print(f"{sql_path}: {problem}", file=sys.stderr)
        sys.exit(1)
    os.replace(temp, db_path)


if __name__ == "__main__":
    main()
