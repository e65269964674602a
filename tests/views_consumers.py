#!/usr/bin/env python3
"""Reads the CSV and JSON views back with real readers (the json and csv modules) and checks that
the connections and the days of every host add up to its Total row, and that every total equals
the classic text table's.

usage: views_consumers.py TELMONY EXAMPLES_DIR
"""
import csv
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile


def run(telmony, cwd, *args):
    done = subprocess.run([telmony, *args], cwd=cwd, capture_output=True, check=False)
    if done.returncode != 0:
        sys.exit(f"telmony {' '.join(args)} ended with status {done.returncode}: {done.stderr!r}")
    return done.stdout.decode("utf-8")


def classic_totals(text):
    """Per host the Total row (seconds, units, cost text); and the currency totals."""
    hosts = {}
    host = None
    for line in text.splitlines():
        if line.startswith("Host definition: "):
            host = line[len("Host definition: "):]
        m = re.match(r"^Total\s+(\d+)h\s+(\d+)m\s+(\d+)s\s+(\d+)\s+(\S+)$", line)
        if m and host is not None:
            h, mi, s, units, cost = m.groups()
            hosts[host] = (int(h) * 3600 + int(mi) * 60 + int(s), int(units), cost)
            host = None
    currencies = {}
    if "Total amount all hosts" in text:
        block = text.split("Total amount all hosts", 1)[1]
        for line in block.splitlines():
            m = re.match(r"^\s+(\S+)\s\s(.+)$", line)
            if m:
                currencies[m.group(2)] = m.group(1)
    return hosts, currencies


def amount(value, precision):
    return f"{value:.{precision}f}"


def check(condition, what):
    if not condition:
        sys.exit("broken: " + what)


def check_json(telmony, cwd, classic, currencies):
    document = json.loads(run(telmony, cwd, "*", "4.98", "--format=json", "--connections", "--daily"))
    check(document["program"] == "telmony", "program name")
    (month,) = document["months"]
    check((month["month"], month["year"]) == (4, 1998), "month")
    check(len(month["hosts"]) == len(classic), "every host reported")
    for host in month["hosts"]:
        name, total, precision = host["host"], host["total"], host["precision"]
        seconds, units, cost = classic[name]
        check((total["seconds"], total["units"]) == (seconds, units), f"{name}: total as in the table")
        check(amount(total["cost"], precision) == cost, f"{name}: cost as in the table")
        connections, days = host["connections"], host["days"]
        check(sum(c["charged_seconds"] for c in connections) == seconds, f"{name}: connection seconds")
        check(sum(c["units"] for c in connections) == units, f"{name}: connection units")
        for c in connections:
            check(sum(c["levels"].values()) == c["charged_seconds"], f"{name}: levels of line {c['line']}")
            check(amount(c["cost"], precision) == amount(c["units"] * host["unit_price"], precision),
                  f"{name}: cost of line {c['line']}")
        check(len(days) == 30, f"{name}: a day entry for each day of April")
        check(sum(d["seconds"] for d in days) == seconds, f"{name}: day seconds")
        check(sum(d["units"] for d in days) == units, f"{name}: day units")
        check(sum(d["connections"] for d in days) == len(connections), f"{name}: day connections")
        check(sum(level["units"] for level in host["levels"]) >= units, f"{name}: level units round up")
    for entry in document["totals"]:
        check(amount(entry["amount"], 2) == currencies[entry["currency"]], f"total of {entry['currency']}")
    check(document["problems"] == [], "no problems")


def csv_rows(text):
    check("\r\n" in text, "CSV lines end in CR LF")
    rows = list(csv.reader(io.StringIO(text, newline="")))
    header, body = rows[0], rows[1:]
    for row in body:
        check(len(row) == len(header), f"row {row} has the header's fields")
    return [dict(zip(header, row)) for row in body]


def check_csv(telmony, cwd, classic):
    levels = csv_rows(run(telmony, cwd, "*", "4.98", "--format=csv"))
    totals = {row["host"]: row for row in levels if row["level"] == "total"}
    check(set(totals) == set(classic), "a total row per host")
    for name, (seconds, units, cost) in classic.items():
        row = totals[name]
        check((int(row["seconds"]), int(row["units"]), row["cost"]) == (seconds, units, cost), f"{name}: CSV total")
    connections = csv_rows(run(telmony, cwd, "*", "4.98", "--format=csv", "--connections"))
    days = csv_rows(run(telmony, cwd, "*", "4.98", "--format=csv", "--daily"))
    for name, (seconds, units, _) in classic.items():
        mine = [row for row in connections if row["host"] == name]
        check(sum(int(row["charged_seconds"]) for row in mine) == seconds, f"{name}: CSV connection seconds")
        check(sum(int(row["units"]) for row in mine) == units, f"{name}: CSV connection units")
        mine = [row for row in days if row["host"] == name]
        check(len(mine) == 30, f"{name}: CSV days")
        check(sum(int(row["seconds"]) for row in mine) == seconds, f"{name}: CSV day seconds")
        check(sum(int(row["units"]) for row in mine) == units, f"{name}: CSV day units")


def main():
    telmony, examples = os.path.abspath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        for name in os.listdir(examples):
            shutil.copy(os.path.join(examples, name), work)
        classic, currencies = classic_totals(run(telmony, work, "*", "4.98"))
        check(len(classic) == 3 and len(currencies) == 2, "the classic report of the examples")
        check_json(telmony, work, classic, currencies)
        check_csv(telmony, work, classic)
    print("the views add up to the classic tables")


if __name__ == "__main__":
    main()
