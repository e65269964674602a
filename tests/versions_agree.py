#!/usr/bin/env python3
"""Tariff versions checked from outside: a section with later versions ("$ from DATE") is reported for
every month of a year, and each month's Total must be the sum of what each version alone costs (a
section of its own lines and those of the versions before it, as a version begins as a copy of the
one before) with the log's connections that start while it holds. Read back from the CSV documents,
whose Total row has the month's cost.

The same holds for an offer of --rate-as with versions: its price of the month is the sum of what each
version alone prices of the connections that start while it holds, where only the version of the
month's first day owes the fee of the month (each version alone owes it in every month).

A month that only the first version reaches must print exactly what the first version alone prints:
its table, its connections (--connections) and the offer's comparison (--rate-as), in every format.

    versions_agree.py <telmony>
"""
import datetime
import os
import random
import subprocess
import sys
import tempfile

FIRST = ["u 0.12 DM", "t a 60 Day", "t b 240 Night", "d 01234567 a 18.00 b", "h 1.5. Tag der Arbeit"]
# An offer with versions on the same days: a fee of the month that every version copies, a connection
# fee and a minimum per connection from later versions on.
OFFER_FIRST = ["u 0.10 DM", "t a 60 Day", "t b 180 Night", "d 01234567 a 20.00 b", "$ period 3.00"]
OFFER_LATER = [["u 0.08 DM", "$ connection 0.06"], ["t a 90 Day"], ["u 0.07 DM", "$ minimum 2"]]
OFFER_FEE = 3.00
# The later versions: their first day, and their own lines.
LATER = [
    (datetime.date(1999, 4, 15), ["u 0.09 DM", "t a 90 Day"]),
    (datetime.date(1999, 7, 10), ["u 0.07 DM", "d 06 b", "h 3.10. Tag der Einheit"]),
    (datetime.date(1999, 11, 1), ["t b 300 Night"]),
]


def log_lines():
    """Connections over 1999 in time order, some across midnight, a few on the nights before a version."""
    rng = random.Random(1999)
    day = datetime.date(1999, 1, 1)
    lines = []
    while day.year == 1999:
        for _ in range(rng.randint(0, 3)):
            start = rng.randint(0, 86399)
            length = rng.randint(10, 5400)
            lines.append((day, start, length))
        day += datetime.timedelta(days=1)
    for first, _ in LATER:  # across the midnight a version begins at
        lines.append((first - datetime.timedelta(days=1), 86400 - 600, 1800))
    lines.sort()
    text = []
    for date, start, length in lines:
        end = (start + length) % 86400
        text.append("home  DATE %s START %s END %s DURATION %d min, %d sec" % (
            date.strftime("%d.%m.%Y"), clock(start), clock(end), length // 60, length % 60))
    return lines, text


def clock(seconds):
    return "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


def run(telmony, directory, *arguments):
    done = subprocess.run([telmony, *arguments], cwd=directory, capture_output=True, text=True, check=False)
    return done.returncode, done.stdout, done.stderr


def total_of(csv_text, rated_as=None):
    """The cost of the host's Total row, or of the Total row of the section `rated_as`."""
    for row in csv_text.splitlines():
        fields = row.split(",")
        if len(fields) > 4 and fields[3] == "total" and (rated_as is None or fields[10] == rated_as):
            return float(fields[8])
    raise ValueError("no Total row in:\n" + csv_text)


def offer_section(index):
    """The offer's version `index` alone, or with every version where `index` is None."""
    lines = ["[offer]", *OFFER_FIRST]
    for later, (first, _) in enumerate(LATER):
        if index is None:
            lines.append("$ from " + first.strftime("%d.%m.%Y"))
        elif later >= index:
            break
        lines += OFFER_LATER[later]
    return lines


def write(path, lines):
    with open(path, "w", encoding="ascii") as out:
        out.write("".join(line + "\n" for line in lines))


def offer_failures(telmony, versioned, alone, when):
    """The offer's price of a month against the sum of its versions alone, each owing the fee of the
    month, which only one of them does in the versioned report."""
    status, report, errors = run(telmony, versioned, "home", when, "--rate-as=offer", "--format=csv")
    if status != 0 or errors:
        return ["%s --rate-as: status %d, %s" % (when, status, errors)]
    parts = [total_of(run(telmony, directory, "home", when, "--rate-as=offer", "--format=csv")[1], "offer")
             for directory in alone]
    expected = sum(parts) - (len(parts) - 1) * OFFER_FEE
    got = total_of(report, "offer")
    if abs(got - expected) > 0.005:
        return ["%s: the offer prices the versioned month at %.2f, its versions alone at %.2f" % (when, got, expected)]
    return []


def main():
    telmony = os.path.realpath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory() as work:
        connections, text = log_lines()
        versioned = os.path.join(work, "versioned")
        os.mkdir(versioned)
        section = ["[home]", *FIRST]
        for first, own in LATER:
            section += ["$ from " + first.strftime("%d.%m.%Y"), *own]
        write(os.path.join(versioned, "telmony.cfg"), section + offer_section(None))
        write(os.path.join(versioned, "home.log"), text)
        # Each version alone, with the connections that start while it holds.
        starts = [datetime.date(1, 1, 1)] + [first for first, _ in LATER] + [datetime.date(9999, 1, 1)]
        alone = []
        lines = list(FIRST)
        for index in range(len(LATER) + 1):
            if index > 0:
                lines += LATER[index - 1][1]
            directory = os.path.join(work, "version%d" % index)
            os.mkdir(directory)
            write(os.path.join(directory, "telmony.cfg"), ["[home]", *lines, *offer_section(index)])
            write(os.path.join(directory, "home.log"),
                  [line for (date, _, _), line in zip(connections, text) if starts[index] <= date < starts[index + 1]])
            alone.append(directory)
        for month in range(1, 13):
            when = "%d.1999" % month
            status, report, errors = run(telmony, versioned, "home", when, "--format=csv")
            if status != 0 or errors:
                failures.append("%s: status %d, %s" % (when, status, errors))
                continue
            expected = sum(total_of(run(telmony, directory, "home", when, "--format=csv")[1]) for directory in alone)
            got = total_of(report)
            if abs(got - expected) > 0.005:
                failures.append("%s: the versioned Total is %.2f, the versions alone add up to %.2f" % (when, got, expected))
            failures += offer_failures(telmony, versioned, alone, when)
        # Before the first later version, the report is the first version's, byte for byte.
        for month in (1, 2, 3):
            when = "%d.1999" % month
            first_alone = os.path.join(work, "first")
            os.makedirs(first_alone, exist_ok=True)
            write(os.path.join(first_alone, "telmony.cfg"), ["[home]", *FIRST])
            write(os.path.join(first_alone, "home.log"), text)
            if run(telmony, versioned, "home", when) != run(telmony, first_alone, "home", when):
                failures.append("%s: the report differs from that of the first version alone" % when)
            write(os.path.join(first_alone, "telmony.cfg"), ["[home]", *FIRST, "[offer]", *OFFER_FIRST])
            for form in ("--format=text", "--format=csv", "--format=json", "--format=html"):
                rated = ("home", when, "--rate-as=offer", form)
                if run(telmony, versioned, *rated) != run(telmony, first_alone, *rated):
                    failures.append("%s %s: the offer's comparison differs from that of its first version alone"
                                    % (when, form))
                listed = ("home", when, "--connections", form)
                if run(telmony, versioned, *listed) != run(telmony, first_alone, *listed):
                    failures.append("%s %s: the connections differ from those of the first version alone" % (when, form))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
