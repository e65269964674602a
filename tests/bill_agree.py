#!/usr/bin/env python3
"""The itemised bill checked from outside: bills are built from a log with known differences (a call
the log lacks, a connection not billed, a unit more at a boundary of the tariff hours, an amount off
by a cent, a unit price ten times too high, a clock offset), written with German and English headers,
";" and ",", decimal commas and points, and every status, count and total that the JSON document
gives for them is compared with what the differences make of them. The units of a connection are
worked out here from its length and level alone. A bill in DM is compared in DM also for a report in
euro, a bill in euro for a tariff in DM call by call at each call's DM amount in euro, rounded half up
to the cent; and connections over the night the clock goes back are charged for the real time passed,
each second at the clock then, as worked out here from the zone's rules.

    bill_agree.py <telmony>
"""
import datetime
import decimal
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


def write_bill(path, calls, german, month="04.1999", currency="DM"):
    """The bill as a portal writes it: a title, a header, a line per call and a sum."""
    sep = ";" if german else ","
    header = ["Datum", "Beginn", "Dauer", "Einheiten", "Betrag (%s)" % currency if currency else "Betrag"] if german \
        else ["Amount", "units", "DATE", "Start", "duration"]
    lines = ["Einzelverbindungsnachweis" if german else "Itemised bill"]
    lines.append(sep.join(header))
    for c in calls:
        amount = ("%.2f" % c["amount"]).replace(".", ",") if german else "%.2f" % c["amount"]
        length = "%d:%02d" % (c["length"] // 60, c["length"] % 60)
        if german:
            fields = ["%02d.%s" % (c["day"], month), clock(c["start"]), length, str(c["units"]), amount]
        else:
            iso = "%s-%s" % (month[3:], month[:2])
            fields = [amount, str(c["units"]), "%s-%02d" % (iso, c["day"]), clock(c["start"]), str(c["length"])]
        lines.append(sep.join('"%s"' % f if sep in f else f for f in fields))
    total = sum(c["amount"] for c in calls)
    lines.append(sep.join(["Summe" if german else "Total", "", "", "", ("%.2f" % total).replace(".", ",")]))
    with open(path, "w", newline="", encoding="utf-8") as f:
        f.write(("\r\n" if german else "\n").join(lines) + "\r\n")


def run(telmony, root, *args, month="4.1999", zone="UTC"):
    result = subprocess.run([telmony, "home", month, "--format=json", *args], cwd=root, capture_output=True,
                            text=True, env=dict(os.environ, TZ=zone, LC_ALL="C"))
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
    units = sum(units_of(s, n) for _, s, n in CONNECTIONS)
    expect("price totals", (bill["billed_total"], bill["computed_total"], bill["difference"]),
           (round(sum(round(units_of(s, n) * PRICE * 10, 2) for _, s, n in CONNECTIONS), 2), round(units * PRICE, 2),
            round(units * PRICE * 9, 2)))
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


MARK = decimal.Decimal("1.95583")


def euro_of(mark):
    """A DM amount in euro as billed: at the fixed rate, a half up to the cent."""
    return float((decimal.Decimal("%.2f" % mark) / MARK).quantize(decimal.Decimal("0.01"), decimal.ROUND_HALF_UP))


def check_currencies(telmony, root):
    # A bill in DM for a report in euro: compared in DM, as billed.
    calls = calls_of_log()
    write_bill(os.path.join(root, "bill.csv"), calls, german=True)
    status, bill = run(telmony, root, "--bill=bill.csv", "--currency=EUR", "--strict")
    billed = round(sum(c["amount"] for c in calls), 2)
    expect("DM bill in a report in euro", (status, bill["counts"]["agrees"], bill["currency"]),
           (0, len(CONNECTIONS), "DM"))
    expect("DM bill totals", (bill["billed_total"], bill["computed_total"], bill["difference"]), (billed, billed, 0))
    expect("DM bill note", "the report's converted to EUR" in (bill["currency_note"] or ""), True)
    # A bill in euro for a tariff in DM, with and without a report in euro: each call's DM in euro.
    in_euro = [dict(c, amount=euro_of(c["amount"])) for c in calls]
    in_euro[1]["amount"] = round(in_euro[1]["amount"] + 0.01, 2)  # 6 April: a cent more
    for header in ("EUR", "\u20ac"):
        with_header = os.path.join(root, "bill.csv")
        write_bill(with_header, in_euro, german=True, currency=header)
        for args in ([], ["--currency=EUR"]):
            name = "euro bill %s %s" % (header, args)
            _, bill = run(telmony, root, "--bill=bill.csv", *args)
            expect(name + " currency", bill["currency"], "EUR")
            expect(name + " statuses", [c["status"] for c in bill["calls"]],
                   ["agrees", "amount differs"] + ["agrees"] * (len(CONNECTIONS) - 2))
            computed = round(sum(euro_of(c["amount"]) for c in calls), 2)
            expect(name + " totals", (bill["billed_total"], bill["computed_total"]),
                   (round(sum(c["amount"] for c in in_euro), 2), computed))
            expect(name + " computed of a call", bill["calls"][0]["computed_amount"], euro_of(calls[0]["amount"]))
    # The same bill without its currency is read as DM, and the cause says what it looks like.
    write_bill(os.path.join(root, "bill.csv"), [dict(c, amount=euro_of(c["amount"])) for c in calls], german=True,
               currency="")
    _, bill = run(telmony, root, "--bill=bill.csv")
    expect("unnamed euro bill", (bill["currency"], bill["counts"]["amount_differs"]), ("DM", len(CONNECTIONS)))
    expect("unnamed euro bill told", any("the DM amounts in EUR" in c for c in bill["causes"]), True)


# Over the night the clock goes back (Europe/Berlin, 25 October 1998 and 31 October 1999, 03:00
# summer time is 02:00 again): a tariff whose level changes at 03:00 on the clock.
ZONE_SECTION = ["[home]", "u 0.12 DM", "t a 60 Day", "t b 240 Night", "d 01234567 a 3 b"]
ZONE_CONNECTIONS = [(datetime.date(1998, 10, 25), 2 * 3600 + 50 * 60, 1200),   # 02:50 to 02:10
                    (datetime.date(1999, 10, 31), 2 * 3600 + 50 * 60, 1200),
                    (datetime.date(1999, 10, 31), 2 * 3600 + 40 * 60, 3600)]   # 02:40 to 02:40


def zone_units(day, start, length):
    """Each real second from the start, at the level of the clock that showed it."""
    import zoneinfo
    berlin = zoneinfo.ZoneInfo("Europe/Berlin")
    first = datetime.datetime(day.year, day.month, day.day, start // 3600, start // 60 % 60, tzinfo=berlin)
    instant = int(first.timestamp())
    raw = 0.0
    for s in range(length):
        shown = datetime.datetime.fromtimestamp(instant + s, berlin)
        raw += 1.0 / (60 if shown.hour < 3 else 240)
    return math.ceil(raw - 0.01)


def check_clock_change(telmony, work):
    root = os.path.join(work, "zone")
    os.mkdir(root)
    with open(os.path.join(root, "telmony.cfg"), "w") as f:
        f.write("\n".join(ZONE_SECTION) + "\n")
    with open(os.path.join(root, "home.log"), "w") as f:
        for day, start, length in ZONE_CONNECTIONS:
            f.write("DATE %s START %s END %s DURATION %d min, %d sec\n" % (
                day.strftime("%d.%m.%Y"), clock(start), clock((start + length - 3600) % 86400), length // 60,
                length % 60))
    # Each month's bill ends with the day of its clock change: a billing period to 25 October 1998,
    # and October 1999.
    for month, args, bill_month in (("9.1998", ["--billing-day=26"], "10.1998"), ("10.1999", [], "10.1999")):
        calls = [call(d.day, s, n, zone_units(d, s, n), round(zone_units(d, s, n) * PRICE, 2))
                 for d, s, n in sorted(ZONE_CONNECTIONS) if d.strftime("%m.%Y") == bill_month]
        write_bill(os.path.join(root, "bill.csv"), calls, german=True, month=bill_month)
        status, bill = run(telmony, root, "--bill=bill.csv", "--strict", *args, month=month, zone="Europe/Berlin")
        name = "clock change " + bill_month
        expect(name + " status", status, 0)
        expect(name + " units", [c["computed_units"] for c in bill["calls"]], [c["units"] for c in calls])
        expect(name + " statuses", [c["status"] for c in bill["calls"]], ["agrees"] * len(calls))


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
        check_currencies(telmony, root)
        check_clock_change(telmony, work)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
