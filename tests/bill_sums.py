#!/usr/bin/env python3
"""One bill in every view: for setups drawn at random (from a fixed seed) with money terms, versions
of the tariff within the month and conversions into euro, the rows of each view add up to the
host's Total to the cent.

  - CSV of the levels: every row of the host but Total and the budget's (levels, terms, rounding).
  - CSV of --connections and of --daily: every row of the host (connections or days, the fee of the
    month, rounding).
  - JSON: the Total is the CSV's; the versions' Totals and the rounding difference add up to it.
  - The text table, its views of --connections and --daily, and the HTML tables show the same
    Total; their rows add up to it too (the fee of the month and the rounding rows with them), and
    the text table's where its amounts were converted into euro.
  - JSON of --connections and of --daily: the connections' or days' costs, the fee of the month and
    the rounding difference of the view add up to the Total.
  - A bill in euro whose connections and days cost exact half cents: each shown as the euro's rule
    rounds it (a half up), in every view, and every view adds up to the Total.

    bill_sums.py <telmony>
"""
import csv
import io
import json
import os
import random
import re
import subprocess
import sys
import tempfile
from decimal import Decimal

CASES = 60
MONTHS = [(4, 1999), (7, 2000), (1, 2002), (12, 2001)]


def section(rng, month, year):
    """A host's section: a price, two levels, maybe money terms, maybe a later version within the month."""
    currency = rng.choice(["DM", "DM", "EUR", "CHF", "FF"])
    lines = [f"u {rng.choice(['0.12', '0.09', '0.0725', '0.10', '0.23'])} {currency}", "t a 60 Day",
             "t b 150 Night", "d 01234567 b 8 a 18 b"]
    terms = [f"$ connection {rng.choice(['0.06', '0.10', '0.15'])}", f"$ period {rng.choice(['2.00', '4.95'])}",
             f"$ included {rng.choice([5, 20, 200])}", f"$ minimum {rng.choice([2, 3])}"]
    lines += rng.sample(terms, rng.randint(0, len(terms)))
    if rng.random() < 0.6:
        day = rng.randint(2, 27)
        # The euro replaces the mark on 1 January 2002; otherwise the price changes in the same currency.
        later = "EUR" if (month, year) == (1, 2002) and currency == "DM" else currency
        lines.append(f"$ from {day:02d}.{month:02d}.{year}")
        lines.append(f"u {rng.choice(['0.06', '0.08', '0.0613', '0.11'])} {later}")
        if rng.random() < 0.5:
            lines.append(f"$ connection {rng.choice(['0.05', '0.12'])}")
    return lines


def log(rng, month, year):
    lines = []
    for _ in range(rng.randint(1, 25)):
        day = rng.randint(1, 28)
        start = rng.randint(0, 86399)
        length = rng.choice([rng.randint(1, 600), rng.randint(600, 7200)])
        end = (start + length) % 86400
        clock = lambda s: f"{s // 3600:02d}:{s % 3600 // 60:02d}:{s % 60:02d}"
        lines.append(f"DATE {day:02d}.{month:02d}.{year} START {clock(start)} END {clock(end)} "
                     f"DURATION {length // 60} min, {length % 60} sec")
    return lines


def run(binary, cwd, *arguments):
    result = subprocess.run([binary, *arguments], cwd=cwd, capture_output=True, text=True,
                            env={**os.environ, "TZ": "UTC", "LC_ALL": "C"})
    return result.stdout


def rows(text):
    return list(csv.DictReader(io.StringIO(text)))


DURATION = r"\d+h +\d+m +\d+s"
CONNECTION_LINE = re.compile(r"^ *\d+ \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d \d\d:\d\d:\d\d +" + DURATION +
                             r" +(-?\d+) +(-?[0-9.]+)")
DAY_LINE = re.compile(r"^\w{3} \d\d\.\d\d\.\d{4} +" + DURATION + r" +\d+ +(-?\d+) +(-?[0-9.]+)")
SUM_LINE = re.compile(r"^(Monthly fee|Period fee|Rounding) .* (-?[0-9.]+)$")


def text_view_sum(text, row, title):
    """The costs of a text view's rows (connections or days, the fee of the month, rounding), added:
    those after its title, below the host's table."""
    total = Decimal(0)
    lines = text.splitlines()
    start = next((i for i, line in enumerate(lines) if line.startswith(title)), len(lines))
    for line in lines[start:]:
        found = row.match(line) or SUM_LINE.match(line)
        if found:
            total += Decimal(found.groups()[-1])
    return total


PART_LINE = re.compile(r"^ {7}[^ \d].* (-?[0-9.]+)$")


def parts_failures(text):
    """The connections of a text view whose lines of parts (levels, terms, rounding) do not add up
    to the connection's cost."""
    failures, cost, parts = [], None, Decimal(0)
    for line in text.splitlines() + [""]:
        part = PART_LINE.match(line)
        if part and cost is not None:
            parts += Decimal(part.group(1))
            continue
        if cost is not None and parts != 0 and parts != cost:
            failures.append(f"text --connections: the parts add up to {parts}, the connection costs {cost}")
        connection = CONNECTION_LINE.match(line)
        cost, parts = (Decimal(connection.group(2)) if connection else None), Decimal(0)
    return failures


def text_table_sum(text):
    """The costs of the rows of the host's text table (its levels, terms and rounding), added."""
    lines = text.splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("Tariff  ")) + 2
    total = Decimal(0)
    for line in lines[start:]:
        if line.startswith("Total "):
            break
        if line.startswith("---") or line.endswith(" a unit:"):
            continue
        total += Decimal(line.split()[-1])
    return total


def cells(row):
    return [re.sub(r"<[^>]*>", "", cell) for cell in re.findall(r"<t[dh][^>]*>(.*?)</t[dh]>", row)]


def html_table_sum(page, kind):
    """The costs of an HTML table's rows (tbody and foot, the Total's row apart), added, and its Total."""
    table = re.search(r'<table class="' + kind + r'">(.*?)</table>', page, re.S).group(1)
    total, shown = None, Decimal(0)
    for row in re.findall(r"<tr[^>]*>(.*?)</tr>", table, re.S):
        values = cells(row)
        if "<th" in row and "scope=\"col\"" in row or 'scope="rowgroup"' in row:
            continue  # the head, a version's title
        cost = next((v for v in reversed(values) if re.fullmatch(r"-?[0-9]+\.[0-9]+", v)), None)
        if values[0].startswith("Total"):
            total = Decimal(cost)
        elif cost is not None:
            shown += Decimal(cost)
    return shown, total


def period_fee(host):
    terms = list(host.get("terms", []))
    for version in host.get("versions", []):
        terms += version.get("terms", [])
    return sum((Decimal(str(t["cost"])) for t in terms if t["term"] == "period_fee"), Decimal(0))


def view_failures(binary, cwd, options, total, converted):
    """What the text, HTML and JSON views of a host do not add up to its Total (empty where all do)."""
    failures = []
    views = (("--connections", CONNECTION_LINE, "connections", "Connections: "), ("--daily", DAY_LINE, "days", "Days: "))
    for view, line, member, title in views:
        text = run(binary, cwd, *options, view)
        shown = text_view_sum(text, line, title)
        if shown != total:
            failures.append(f"text {view}: rows add up to {shown}, Total {total}")
        if view == "--connections":
            failures += parts_failures(text)
        document = json.loads(run(binary, cwd, *options, "--format=json", view))
        host = document["months"][0]["hosts"][0]
        shown = sum((Decimal(str(r["cost"])) for r in host[member]), Decimal(0)) + period_fee(host)
        shown += Decimal(str(host.get(member + "_rounding_difference", 0)))
        if shown != total:
            failures.append(f"json {view}: {member} add up to {shown}, Total {total}")
    page = run(binary, cwd, *options, "--format=html", "--daily", "--connections")
    for kind in ("levels", "days", "connections"):
        shown, shown_total = html_table_sum(page, kind)
        if shown != total or shown_total != total:
            failures.append(f"html {kind}: rows add up to {shown}, Total {shown_total}, CSV {total}")
    if converted:
        shown = text_table_sum(run(binary, cwd, *options))
        if shown != total:
            failures.append(f"text table: rows add up to {shown}, Total {total}")
    return failures


def half_cent_failures(binary, work):
    """Connections of 15 units, 1 unit and 15 + 15 units of two levels at 0.00977915 DM a unit:
    0.075, 0.005 and 0.15 EUR exactly, whose parts of 0.075 each are rounded up."""
    cwd = os.path.join(work, "half", "c")
    os.makedirs(cwd)
    with open(os.path.join(cwd, "telmony.cfg"), "w") as f:
        f.write("[half]\nu 0.00977915 DM\nt a 60 Day\nt b 60 Night\nd 01234567 a 18 b\n")
    with open(os.path.join(cwd, "half.log"), "w") as f:
        f.write("DATE 03.07.2000 START 10:00:00 END 10:15:00 DURATION 15 min, 0 sec\n"
                "DATE 04.07.2000 START 10:00:00 END 10:01:00 DURATION 1 min, 0 sec\n"
                "DATE 05.07.2000 START 17:45:00 END 18:15:00 DURATION 30 min, 0 sec\n")
    options = ["half", "7.2000", "--currency=EUR"]
    failures = []
    shown = {"csv --connections": [r["cost"] for r in rows(run(binary, cwd, *options, "--format=csv", "--connections"))
                                   if r["line"].isdigit()],
             "csv --daily": [r["cost"] for r in rows(run(binary, cwd, *options, "--format=csv", "--daily"))
                             if r["date"] in ("2000-07-03", "2000-07-04", "2000-07-05")]}
    text = run(binary, cwd, *options, "--connections")
    shown["text --connections"] = [m.group(2) for m in map(CONNECTION_LINE.match, text.splitlines()) if m]
    text = run(binary, cwd, *options, "--daily")
    shown["text --daily"] = [m.group(2) for m in map(DAY_LINE.match, text.splitlines()) if m and m.group(1) != "0"]
    host = json.loads(run(binary, cwd, *options, "--format=json", "--connections", "--daily"))["months"][0]["hosts"][0]
    shown["json connections"] = [f"{c['cost']:.2f}" for c in host["connections"]]
    shown["json days"] = [f"{d['cost']:.2f}" for d in host["days"] if d["units"]]
    for view, costs in shown.items():
        if costs != ["0.08", "0.01", "0.15"]:
            failures.append(f"half cents: {view} shows {costs}, not 0.08, 0.01 and 0.15")
    failures += [f"half cents: {f}" for f in view_failures(binary, cwd, options, Decimal("0.23"), True)]
    return failures


def main():
    binary = os.path.abspath(sys.argv[1])
    rng = random.Random(47)
    failures = []
    with tempfile.TemporaryDirectory() as work:
        cwd = os.path.join(work, "p", "c")
        os.makedirs(cwd)
        for case in range(CASES):
            month, year = rng.choice(MONTHS)
            cfg = ["[home]"] + section(rng, month, year)
            with open(os.path.join(cwd, "telmony.cfg"), "w") as f:
                f.write("\n".join(cfg) + "\n")
            with open(os.path.join(cwd, "home.log"), "w") as f:
                f.write("\n".join(log(rng, month, year)) + "\n")
            options = ["home", f"{month}.{year}"] + (["--currency=EUR"] if rng.random() < 0.6 else [])
            name = f"case {case} ({' '.join(options)}): " + " | ".join(cfg[1:])

            levels = [r for r in rows(run(binary, cwd, *options, "--format=csv")) if r["host"] == "home"]
            totals = [r for r in levels if r["level"] == "total"]
            if len(totals) != 1:
                continue  # the host is skipped (versions in two currencies without --currency=EUR)
            total = Decimal(totals[0]["cost"])
            units = int(totals[0]["units"])
            parts = [r for r in levels if r["level"] not in ("total", "budget", "over_budget")]
            views = {"levels": parts}
            for view in ("--connections", "--daily"):
                views[view] = [r for r in rows(run(binary, cwd, *options, "--format=csv", view))
                               if r["host"] == "home"]
            for view, shown in views.items():
                cost = sum(Decimal(r["cost"]) for r in shown)
                count = sum(int(r["units"] or 0) for r in shown)
                if cost != total or count != units:
                    failures.append(f"{name}\n  {view}: rows add up to {cost} and {count} units, Total {total} "
                                    f"and {units}")

            document = json.loads(run(binary, cwd, *options, "--format=json"))
            host = document["months"][0]["hosts"][0]
            if Decimal(str(host["total"]["cost"])).quantize(total) != total:
                failures.append(f"{name}\n  json: Total {host['total']['cost']}, CSV {total}")
            if host.get("versions"):
                versions = sum(Decimal(str(v["total"]["cost"])) for v in host["versions"])
                versions += Decimal(str(host.get("rounding_difference", 0)))
                if versions.quantize(total) != total:
                    failures.append(f"{name}\n  json: the versions add up to {versions}, Total {total}")

            # The text table, its views of connections and days, and the HTML table show the same Total.
            for view, start in (("", "Total "), ("--connections", "Total of "), ("--daily", "Total ")):
                text = run(binary, cwd, *options, *([view] if view else []))
                rows_shown = [line for line in text.splitlines() if line.startswith(start)]
                if not rows_shown or Decimal(rows_shown[-1].split()[-1]) != total:
                    failures.append(f"{name}\n  text {view}: {rows_shown}, CSV {total}")
            page = run(binary, cwd, *options, "--format=html")
            footer = re.search(r'<tfoot><tr><th scope="row">Total</th>.*?<td>([-0-9.]+)</td></tr></tfoot>', page)
            if not footer or Decimal(footer.group(1)) != total:
                failures.append(f"{name}\n  html: {footer.group(1) if footer else None}, CSV {total}")
            converted = "converted to EUR" in run(binary, cwd, *options)
            failures += [f"{name}\n  {f}" for f in view_failures(binary, cwd, options, total, converted)]
        failures += half_cent_failures(binary, work)
    for failure in failures:
        print(failure)
    print(f"{CASES} setups and the half cents: {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
