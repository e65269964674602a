#!/usr/bin/env python3
"""One bill in every view: for setups drawn at random (from a fixed seed) with money terms, versions
of the tariff within the month and conversions into euro, the rows of each view add up to the
host's Total to the cent.

  - CSV of the levels: every row of the host but Total and the budget's (levels, terms, rounding).
  - CSV of --connections and of --daily: every row of the host (connections or days, the fee of the
    month, rounding).
  - JSON: the Total is the CSV's; the versions' Totals and the rounding difference add up to it.
  - The text table, its views of --connections and --daily, and the HTML table show the same Total.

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
    for failure in failures:
        print(failure)
    print(f"{CASES - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
