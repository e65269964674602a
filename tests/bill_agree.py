#!/usr/bin/env python3
"""The itemised bill checked from outside: bills are built from a log with known differences (a call
the log lacks, a connection not billed, a unit more at a boundary of the tariff hours, an amount off
by a cent, a unit price ten times too high, a clock offset), written with German and English headers,
";" and ",", decimal commas and points, and every status, count and total that the JSON document
gives for them is compared with what the differences make of them. The units of a connection are
worked out here from its length and level alone.

    bill_agree.py <telmony>
"""
import datetime
import json
import math
import os
import subprocess
import sys
import tempfile

PRICE = 0.12
SECTION = ["[home]", "u 0.12 DM", "t a 60 Day", "t b 240 Night", "d 01234567 b 8 a 18 b"]
LEVEL_SECONDS = {"a": 60, "b": 240}


def level_at(seconds_of_day):
    return "a" if 8 * 3600 <= seconds_of_day < 18 * 3600 else "b"


# The log's connections of April 1999: day, start, length; each within one level but the boundary one.
CONNECTIONS = [
    (5, 10 * 3600, 600),             # 10 units of Day
    (6, 20 * 3600, 480),             # 2 units of Night
    (7, 12 * 3600, 180),             # 3 units of Day
    (8, 17 * 3600 + 58 * 60, 240),   # 2 minutes of Day, 2 of Night: 2 + 0.5, 3 units
    (10, 9 * 3600, 120),             # 2 units of Day
    (12, 22 * 3600 + 30, 1000),      # 5 units of Night (4.17 rounded up)
]


def units_of(start, length):
    """Units as the tariff charges them: each second at its level, rounded up once per connection."""
    raw = sum(1.0 / LEVEL_SECONDS[level_at((start + s) % 86400)] for s in range(length))
    return math.ceil(raw - 0.01)


def clock(seconds):
    return "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


def log_text():
    lines = []
    for day, start, length in CONNECTIONS:
        end = (start + length) % 86400
        lines.append("DATE %02d.04.1999 START %s END %s DURATION %d min, %d sec" % (
            day, clock(start), clock(end), length // 60, length % 60))
    return "\n".join(lines) + "\n"


def call(day, start, length, units, amount):
    return {"day": day, "start": start, "length": length, "units": units, "amount": amount}


def calls_of_log(offset=0, price=PRICE):
    return [call(d, s + offset, n, units_of(s, n), round(units_of(s, n) * price, 2)) for d, s, n in CONNECTIONS]


def write_bill(path, calls, german):
    """The bill as a portal writes it: a title, a header, a line per call and a sum."""
    sep = ";" if german else ","
    header = ["Datum", "Beginn", "Dauer", "Einheiten", "Betrag (DM)"] if german else \
        ["Amount", "units", "DATE", "Start", "duration"]
    lines = ["Einzelverbindungsnachweis" if german else "Itemised bill"]
    lines.append(sep.join(header))
    for c in calls:
        amount = ("%.2f" % c["amount"]).replace(".", ",") if german else "%.2f" % c["amount"]
        length = "%d:%02d" % (c["length"] // 60, c["length"] % 60)
        if german:
            fields = ["%02d.04.1999" % c["day"], clock(c["start"]), length, str(c["units"]), amount]
        else:
            fields = [amount, str(c["units"]), "1999-04-%02d" % c["day"], clock(c["start"]), str(c["length"])]
        lines.append(sep.join('"%s"' % f if sep in f else f for f in fields))
    total = sum(c["amount"] for c in calls)
    lines.append(sep.join(["Summe" if german else "Total", "", "", "", ("%.2f" % total).replace(".", ",")]))
    with open(path, "w", newline="") as f:
        f.write(("\r\n" if german else "\n").join(lines) + "\r\n")


def run(telmony, root, *args):
    result = subprocess.run([telmony, "home", "4.1999", "--format=json", *args], cwd=root, capture_output=True,
                            text=True, env=dict(os.environ, TZ="UTC", LC_ALL="C"))
    return result.returncode, json.loads(result.stdout)["months"][0]["hosts"][0]["bill"]


failures = []


def expect(name, got, wanted):
    if got != wanted:
        failures.append("%s: got %r, expected %r" % (name, got, wanted))


def check_differences(telmony, root, german):
    calls = calls_of_log()
    del calls[2]                              # 7 April: not billed
    calls[2]["units"] += 1                    # 8 April, over 18:00: a unit more
    calls[2]["amount"] = round(calls[2]["units"] * PRICE, 2)
    calls[3]["amount"] = round(calls[3]["amount"] + 0.01, 2)  # 10 April: a cent more, units agree
    calls.append(call(9, 11 * 3600, 300, 5, 0.60))           # 9 April: the log lacks it
    write_bill(os.path.join(root, "bill.csv"), calls, german)
    status, bill = run(telmony, root, "--bill=bill.csv")
    name = "german" if german else "english"
    expect(name + " status", status, 0)
    statuses = {(int(c["date"][8:]), c["status"]) for c in bill["calls"]}
    expect(name + " statuses", statuses, {(5, "agrees"), (6, "agrees"), (7, "not billed"), (8, "units differ"),
                                          (9, "not logged"), (10, "amount differs"), (12, "agrees")})
    expect(name + " counts", bill["counts"], {"agrees": 3, "units_differ": 1, "amount_differs": 1,
                                              "not_logged": 1, "not_billed": 1})
    billed = round(sum(c["amount"] for c in calls), 2)
    computed = round(sum(units_of(s, n) for _, s, n in CONNECTIONS) * PRICE, 2)
    expect(name + " billed total", bill["billed_total"], billed)
    expect(name + " computed total", bill["computed_total"], computed)
    expect(name + " difference", bill["difference"], round(billed - computed, 2))
    expect(name + " lines passed over", bill["lines_passed_over"], 2)
    expect(name + " a boundary named", any("18:00" in cause and "telmony.cfg:5" in cause for cause in bill["causes"]),
           True)
    status, _ = run(telmony, root, "--bill=bill.csv", "--strict")
    expect(name + " strict status", status, 1)


def check_offset(telmony, root):
    write_bill(os.path.join(root, "bill.csv"), calls_of_log(offset=40), german=False)
    status, bill = run(telmony, root, "--bill=bill.csv", "--strict")
    expect("offset strict status", status, 0)
    expect("offset counts", bill["counts"]["agrees"], len(CONNECTIONS))
    expect("offset", bill["clock_offset"], -40)
    expect("offset cause", "the log's clock runs 40 s behind the bill's" in bill["causes"], True)
    # Beyond the tolerance nothing matches.
    status, bill = run(telmony, root, "--bill=bill.csv", "--bill-tolerance=30")
    expect("offset beyond tolerance", (bill["counts"]["not_logged"], bill["counts"]["not_billed"]),
           (len(CONNECTIONS), len(CONNECTIONS)))
    expect("offset beyond tolerance named", any("may run 40 s behind the bill's" in c for c in bill["causes"]), True)


def check_price(telmony, root):
    write_bill(os.path.join(root, "bill.csv"), calls_of_log(price=PRICE * 10), german=True)
    _, bill = run(telmony, root, "--bill=bill.csv")
    expect("price counts", bill["counts"]["amount_differs"], len(CONNECTIONS))
    expect("price cause", "the bill implies 1.20 DM a unit; telmony.cfg:2 says 0.12: 10.00 x" in bill["causes"], True)


def check_seconds_a_unit(telmony, root):
    """Day billed at 30 s a unit: the calls that lie within Day imply it against the t line."""
    calls = []
    for day, start, length in CONNECTIONS:
        units = units_of(start, length)
        if level_at(start) == "a" and level_at(start + length - 1) == "a":
            units = math.ceil(length / 30 - 0.01)
        calls.append(call(day, start, length, units, round(units * PRICE, 2)))
    write_bill(os.path.join(root, "bill.csv"), calls, german=False)
    _, bill = run(telmony, root, "--bill=bill.csv")
    day_calls = sum(1 for _, s, n in CONNECTIONS if level_at(s) == "a" and level_at(s + n - 1) == "a")
    expect("seconds a unit counts", bill["counts"]["units_differ"], day_calls)
    causes = [c for c in bill["causes"] if c.startswith("the calls at Day imply")]
    expect("seconds a unit cause", len(causes), 1)
    if causes:
        expect("seconds a unit line", causes[0].endswith("telmony.cfg:3 says 60"), True)
        low, _, high = causes[0].split(" imply ")[1].split(" s a unit")[0].partition(" to ")
        expect("seconds a unit range", int(low) <= 30 <= int(high or low), True)


def main():
    telmony = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        root = os.path.join(work, "cwd")
        os.mkdir(root)
        with open(os.path.join(root, "telmony.cfg"), "w") as f:
            f.write("\n".join(SECTION) + "\n")
        with open(os.path.join(root, "home.log"), "w") as f:
            f.write(log_text())
        check_differences(telmony, root, german=True)
        check_differences(telmony, root, german=False)
        check_offset(telmony, root)
        check_price(telmony, root)
        check_seconds_a_unit(telmony, root)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
