#!/usr/bin/env python3
"""Money terms: the figures of the text table, checked against a calculation of their own, and read
back from CSV, JSON and HTML.

The calculation of its own charges nothing: it takes each connection's units from a report of the
same section without its "$" lines (--connections), and applies the terms as the manual states
them: a connection dated in the month and of more than 0 seconds is raised to the minimum and
pays the connection fee; the month's units less the included units (not below 0) cost the unit
price; the month's fee is added. The offer of --rate-as is checked the same way.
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
from html.parser import HTMLParser

OFFER = """[offer]
u 0.08 DM
t a 60 Any time
$ connection 0.10
$ period 4.50
$ included 10
$ minimum 3
"""


def run(telmony, cwd, *args):
    done = subprocess.run([telmony, *args], cwd=cwd, capture_output=True, check=False)
    if done.returncode != 0:
        sys.exit(f"telmony {' '.join(args)} ended with status {done.returncode}: {done.stderr!r}")
    return done.stdout.decode("utf-8")


def check(condition, what):
    if not condition:
        sys.exit("broken: " + what)


def terms_of(section):
    """The unit price and the terms of a section, read from its lines."""
    price = float(re.search(r"^u (\S+)", section, re.M).group(1))
    terms = {m.group(1): float(m.group(2)) for m in re.finditer(r"^\$ (\w+) (\S+)", section, re.M)}
    return price, terms


def connections_of(text):
    """(month of DATE, seconds, units) of each connection of a --connections report: its own row,
    which may end with its tariff level, not the rows of its parts below it."""
    found = []
    for line in text.splitlines():
        m = re.match(r"^\s+\d+ \d\d\.(\d\d)\.\d{4} \S+ \S+\s+(\d+)h\s+(\d+)m\s+(\d+)s\s+(\d+)\s+\S+(?:  \S.*)?$", line)
        if m:
            month, h, mi, s, units = map(int, m.groups())
            found.append((month, h * 3600 + mi * 60 + s, units))
    return found


def own_calculation(connections, price, terms, month):
    """The Total's units and cost, and each term's figures, worked out from the connections."""
    units = raised = raised_connections = fee_connections = 0
    for dated_month, seconds, connection_units in connections:
        if dated_month == month and seconds > 0:
            fee_connections += "connection" in terms
            minimum = int(terms.get("minimum", 0))
            if connection_units < minimum:
                raised += minimum - connection_units
                raised_connections += 1
                connection_units = minimum
        units += connection_units
    free = min(units, int(terms.get("included", 0)))
    billed = units - free
    fees = fee_connections * terms.get("connection", 0.0)
    cost = billed * price + fees + terms.get("period", 0.0)
    rows = {}
    if "minimum" in terms:
        rows["minimum"] = (raised, raised * price)
    if "included" in terms:
        rows["included"] = (-free, -free * price)
    if "connection" in terms:
        rows["connection_fee"] = (None, fees)
    if "period" in terms:
        rows["period_fee"] = (None, terms["period"])
    return billed, cost, rows


def text_table(text):
    """The Total (units, cost) and the term rows {label: (units or None, cost)} of the one host table."""
    table = text.split("Host definition: ", 1)[1]
    total = re.search(r"^Total\s+\d+h\s+\d+m\s+\d+s\s+(\d+)\s+(\S+)$", table, re.M)
    rows = {}
    for line in table.splitlines():
        for label in ("Minimum", "Included units", "Connection fee", "Monthly fee"):
            if line.startswith(label):
                # The label and the detail take 43 characters, the units 8, the cost the rest.
                rows[label] = (int(line[43:51]) if line[43:51].strip() else None, line[51:].strip())
    return (int(total.group(1)), total.group(2)), rows


KEYS = {"minimum": "Minimum", "included": "Included units", "connection_fee": "Connection fee",
        "period_fee": "Monthly fee"}


class Rows(HTMLParser):
    """The cells of every row of the tables of a page, by the class of the table."""

    def __init__(self):
        super().__init__()
        self.tables, self.table, self.row, self.cell = {}, None, None, None

    def handle_starttag(self, tag, attrs):
        if tag == "table":
            self.table = self.tables.setdefault(dict(attrs).get("class"), [])
        elif tag == "tr" and self.table is not None:
            self.row = []
            self.table.append(self.row)
        elif tag in ("td", "th") and self.row is not None:
            self.cell = ""

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.row is not None and self.cell is not None:
            self.row.append(self.cell.strip())
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def without_terms(work, config):
    """The unit price and the terms of the configuration; plain.cfg gets it without its "$" lines."""
    section = open(os.path.join(work, config)).read()
    price, terms = terms_of(section)
    with open(os.path.join(work, "plain.cfg"), "w") as plain:
        plain.write("".join(line for line in section.splitlines(True) if not line.startswith("$")))
    return price, terms


def main():
    telmony, fixture = os.path.abspath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        for name in os.listdir(fixture):
            shutil.copy(os.path.join(fixture, name), work)
        with open(os.path.join(work, "offers.cfg"), "w") as offers:
            offers.write(OFFER)
        shutil.copy(os.path.join(work, "home.log"), os.path.join(work, "offer.log"))
        price, terms = without_terms(work, "telmony.cfg")
        connections = connections_of(run(telmony, work, "--config=plain.cfg", "home", "4.98", "--connections"))
        units, cost, term_rows = own_calculation(connections, price, terms, 4)
        text = run(telmony, work, "home", "4.98")
        (text_units, text_cost), text_rows = text_table(text)
        check((text_units, text_cost) == (units, f"{cost:.2f}"), f"Total {text_units} {text_cost}, worked out {units} {cost:.2f}")
        for key, (term_units, term_cost) in term_rows.items():
            check(text_rows[KEYS[key]] == (term_units, f"{term_cost:.2f}"), f"text row {key}: {text_rows[KEYS[key]]}")

        # The offer, compared: its cost under its own terms, worked out the same way.
        offer_price, offer_terms = terms_of(OFFER)
        with open(os.path.join(work, "plain.cfg"), "w") as plain:
            plain.write("".join(line for line in OFFER.splitlines(True) if not line.startswith("$")))
        offer_units, offer_cost, _ = own_calculation(
            connections_of(run(telmony, work, "--config=plain.cfg", "offer", "4.98", "--connections")), offer_price,
            offer_terms, 4)
        compared = run(telmony, work, "home", "4.98", "--tariffs=offers.cfg", "--rate-as=offer")
        m = re.search(r"^offer\s+DM\s+\d+h\s+\d+m\s+\d+s\s+(\d+)\s+(\S+)\s+(\S+)$", compared, re.M)
        check(m and (int(m.group(1)), m.group(2)) == (offer_units, f"{offer_cost:.2f}"), f"the offer: {m and m.groups()}")
        cheapest = "offer" if offer_cost < cost else "home"
        check(f"\nCheapest: {cheapest}\n" in compared, "the cheapest named")

        # CSV, JSON and HTML carry the figures of the text table.
        rows = list(csv.DictReader(io.StringIO(run(telmony, work, "--format=csv", "home", "4.98"), newline="")))
        for row in rows:
            if row["level"] in KEYS:
                expected = text_rows[KEYS[row["level"]]]
                check((int(row["units"]) if row["units"] else None, row["cost"]) == expected, f"CSV {row['level']}")
            if row["level"] == "total":
                check((int(row["units"]), row["cost"]) == (text_units, text_cost), "CSV total")
        check({row["level"] for row in rows} >= set(term_rows), "a CSV row per term")

        document = json.loads(run(telmony, work, "--format=json", "home", "4.98", "--daily", "--tariffs=offers.cfg",
                                  "--rate-as=offer"))
        (host,) = document["months"][0]["hosts"]
        check((host["total"]["units"], f"{host['total']['cost']:.2f}") == (text_units, text_cost), "JSON total")
        check([t["term"] for t in host["terms"]] == list(term_rows), "a JSON term per term")
        for term in host["terms"]:
            check((term.get("units"), f"{term['cost']:.2f}") == text_rows[KEYS[term["term"]]], f"JSON {term['term']}")
        days = sum(d["cost"] for d in host["days"]) + terms.get("period", 0.0)
        check(f"{days:.2f}" == text_cost, "the days and the month's fee add up to the Total")
        check(host["cheapest"] == cheapest and f"{host['rated_as'][0]['cost']:.2f}" == f"{offer_cost:.2f}", "JSON offer")

        page = Rows()
        page.feed(run(telmony, work, "--format=html", "home", "4.98"))
        levels = page.tables["levels"]
        for key, label in KEYS.items():
            if key in term_rows:
                (row,) = [r for r in levels if r[0].startswith(label)]
                check((int(row[3]) if row[3] else None, row[4]) == text_rows[label], f"HTML {key}")
        check((int(levels[-1][3]), levels[-1][4]) == (text_units, text_cost), "HTML total")
    print("the money terms add up, worked out on their own and read back from CSV, JSON and HTML")


if __name__ == "__main__":
    main()
