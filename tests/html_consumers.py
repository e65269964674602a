#!/usr/bin/env python3
"""Reads telmony's HTML pages back with a strict HTML5 parser (html5lib, which stops at the first
parse error) and checks that each is one self-contained document whose tables hold the figures of
the classic text tables: the Total row of every host, the level rows (with the rounding row) that
add up to it, the totals per currency, the days and the connections that add up to the Total row, the bars of the charts, the comparison with another
tariff and the summary of a range. The overview at the top holds each host's total, the hosts not
reported, the totals per currency and, for a range, the months and each host's summary with the
cheapest tariff over the range; every link leads to a section of the page that holds the same
figures. The days name their public holidays and special days as the check lists them. A
configuration whose names hold markup characters and bytes that are no UTF-8 must come back as the
same text.

usage: html_consumers.py TELMONY EXAMPLES_DIR
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

try:
    import html5lib
    from html5lib.html5parser import ParseError
except ImportError:
    sys.exit("html_consumers.py needs html5lib (Debian package python3-html5lib): "
             "scripts/install_deps.sh test installs it")

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from views_consumers import amount, check, classic_totals, run  # noqa: E402

SVG = "{http://www.w3.org/2000/svg}"


def page(telmony, cwd, *args):
    """The document that telmony writes for the arguments, parsed strictly."""
    done = subprocess.run([telmony, *args, "--format=html"], cwd=cwd, capture_output=True, check=False)
    if done.returncode != 0:
        sys.exit(f"telmony {' '.join(args)} --format=html ended with status {done.returncode}: {done.stderr!r}")
    return parse(done.stdout, " ".join(args))


def parse(data, what):
    try:
        data.decode("utf-8")
    except UnicodeDecodeError as error:
        sys.exit(f"{what}: the page is not UTF-8: {error}")
    check(data.startswith(b"<!DOCTYPE html>\n"), f"{what}: the page starts with its doctype")
    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
    try:
        document = parser.parse(data)
    except ParseError as error:
        line, column = parser.errors[-1][0] if parser.errors else ("?", "?")
        sys.exit(f"{what}: HTML5 parse error at line {line}, column {column}: {error}")
    check(parser.documentEncoding == "utf-8", f"{what}: the page declares UTF-8")
    self_contained(document, what)
    return document


def self_contained(document, what):
    """No script, nothing fetched: no element that loads, no reference out of the page."""
    for element in document.iter():
        tag = element.tag if isinstance(element.tag, str) else ""
        local = tag.rsplit("}", 1)[-1]
        check(local not in ("script", "link", "img", "iframe", "object", "embed", "image", "use", "base"),
              f"{what}: a <{local}> element")
        for name, value in element.attrib.items():
            name = name.rsplit("}", 1)[-1]
            check(not name.startswith("on"), f"{what}: an event handler {name}")
            if name in ("src", "href"):
                check(value.startswith("#"), f"{what}: a reference {value} out of the page")
    style = "".join(text(e) for e in document.iter("style"))
    check("url(" not in style and "@import" not in style, f"{what}: the style fetches nothing")
    policy = [m.get("content", "") for m in document.iter("meta") if m.get("http-equiv") == "Content-Security-Policy"]
    check(policy and "default-src 'none'" in policy[0], f"{what}: a policy that forbids every fetch")


def text(element):
    return "".join(element.itertext())


def seconds(duration):
    m = re.fullmatch(r"(-?\d+)h (\d\d)m (\d\d)s", duration)
    check(m is not None, f"a time as Xh YYm ZZs: {duration!r}")
    return int(m.group(1)) * 3600 + int(m.group(2)) * 60 + int(m.group(3))


def rows(table, part):
    """The rows of a table's thead, tbody or tfoot, as lists of cell texts."""
    found = []
    for section in table.findall(part):
        for row in section.findall("tr"):
            found.append([text(cell) for cell in row if cell.tag in ("th", "td")])
    return found


def hosts_of(month):
    """Per host section of a month: its name and the section."""
    found = {}
    for section in month.findall("section"):
        if "host" in section.get("class", "").split():
            heading = text(section.find("h3"))
            check(heading.startswith("Host definition: "), f"host heading {heading!r}")
            found[heading[len("Host definition: "):]] = section
    return found


def report_of(document):
    """The element that holds the page's sections, the overview last."""
    (report,) = [d for d in document.find("body").findall("div") if d.get("class") == "report"]
    return report


def months_of(document):
    return {text(s.find("h2")): s for s in report_of(document).findall("section") if s.get("class") == "month"}


def overview_of(document):
    """The overview: last in the document, so that it can be written when every host is known, and
    moved to the top of the screen by the style."""
    sections = report_of(document).findall("section")
    check(sections and sections[-1].get("class") == "overview" and sections[-1].get("id") == "overview",
          "the overview ends the report")
    style = "".join(text(e) for e in document.iter("style"))
    check(".report > .overview { order: -1; }" in style, "the style shows the overview first")
    links = [a.get("href") for a in document.find("body").iter("a")]
    check(links and links[0] == "#overview", "the first link of the document leads to the overview")
    return sections[-1]


def targets(document):
    """Every element with an id, by its id; each id once."""
    found = {}
    for element in document.iter():
        if isinstance(element.tag, str) and element.get("id") is not None:
            check(element.get("id") not in found, f"the id {element.get('id')!r} once")
            found[element.get("id")] = element
    for link in document.iter("a"):
        check(link.get("href", "#")[1:] in found, f"the link {link.get('href')!r} leads into the page")
    return found


def target(document, link):
    href = link.find("a").get("href") if link.tag != "a" else link.get("href")
    return targets(document)[href[1:]]


def total_row(section):
    (table,) = [t for t in section.iter("table") if t.get("class") == "levels"]
    ((label, time, _, units, cost),) = rows(table, "tfoot")
    check(label == "Total", "the level table ends with its Total row")
    return seconds(time), int(units), cost


def check_level_rows(name, section):
    """The rows of the level table (its levels, terms and the rounding row) add up to its Total row,
    units and cost."""
    table = next(t for t in section.iter("table") if t.get("class") == "levels")
    shown = [r for r in rows(table, "tbody") if len(r) == 5]  # a version's title is one cell
    ((_, _, _, units, cost),) = rows(table, "tfoot")
    check(sum(int(r[3] or 0) for r in shown) == int(units), f"{name}: the level table's units add up to {units}")
    cents = sum(round(float(r[4]) * 100) for r in shown)
    check(cents == round(float(cost) * 100), f"{name}: the level table's costs add up to {cost}")


def currency_table(section, caption):
    for table in section.iter("table"):
        if table.get("class") == "currencies" and text(table.find("caption")) == caption:
            return {currency: figure for figure, currency in rows(table, "tbody")}
    return None


def chart(section, title):
    """The one chart of the section whose title, its text alternative, begins so."""
    found = []
    for svg in section.iter(SVG + "svg"):
        check(svg.get("role") == "img" and svg.find(SVG + "title") is not None, "a chart with a title")
        if text(svg.find(SVG + "title")).startswith(title):
            found.append(svg)
    check(len(found) == 1, f"one chart {title!r}")
    return found[0]


def check_month(document, classic, currencies, title):
    months = months_of(document)
    check(title in months, f"a section {title!r}: {list(months)}")
    month = months[title]
    hosts = hosts_of(month)
    check(set(hosts) == set(classic), f"{title}: the hosts of the classic report: {set(hosts)}")
    for name, figures in classic.items():
        check(total_row(hosts[name]) == figures, f"{title}, {name}: Total row {total_row(hosts[name])} as {figures}")
        check_level_rows(f"{title}, {name}", hosts[name])
    if currencies:
        check(currency_table(month, "Total amount all hosts") == currencies, f"{title}: the totals per currency")
    return hosts


def check_days(name, host, figures):
    seconds_total, units_total, cost = figures
    (table,) = [t for t in host.iter("table") if t.get("class") == "days"]
    days = rows(table, "tbody")
    check(len(days) == 30, f"{name}: a row per day of April")
    check(sum(seconds(d[1]) for d in days) == seconds_total, f"{name}: the days' time")
    check(sum(int(d[3]) for d in days) == units_total, f"{name}: the days' units")
    ((label, time, _, units, total_cost, *_),) = rows(table, "tfoot")
    check((seconds(time), int(units), total_cost) == figures, f"{name}: the days' Total row")
    svg = chart(host, "Cost per day of ")
    bars = [r for r in svg.iter(SVG + "rect") if r.get("class") == "bar"]
    charged = [d for d in days if int(d[3]) > 0]
    check(len(bars) == len(charged), f"{name}: a bar per day with a cost, {len(bars)} for {len(charged)}")
    for bar, day in zip(bars, charged):
        check(text(bar.find(SVG + "title")).startswith(day[0] + ": " + day[4]), f"{name}: the bar of {day[0]}")
    heights = [float(b.get("height")) for b in bars]
    dearest = max(int(d[3]) for d in charged) if charged else 0
    for height, day in zip(heights, charged):
        check(abs(height - 130 * int(day[3]) / dearest) < 0.1 or height == 1.0, f"{name}: the height of {day[0]}")
    return len(charged)


def check_connections(name, host, figures):
    (table,) = [t for t in host.iter("table") if t.get("class") == "connections"]
    connections = rows(table, "tbody")
    check(sum(seconds(c[4]) for c in connections) == figures[0], f"{name}: the connections' time")
    check(sum(int(c[5]) for c in connections) == figures[1], f"{name}: the connections' units")
    ((label, time, units, cost),) = rows(table, "tfoot")
    check(label == f"Total of {len(connections)} connection{'' if len(connections) == 1 else 's'}",
          f"{name}: {label!r}")
    check((seconds(time), int(units), cost) == figures, f"{name}: the connections' Total row")


def check_rated(name, host, own, rated_json):
    (table,) = [t for t in host.iter("table") if t.get("class") == "rated"]
    body = rows(table, "tbody")
    marked = [row for row in body if row[0].endswith(" (cheapest)")]
    check(len(marked) == 1, f"{name}: one tariff marked as the cheapest")
    body = [[row[0].removesuffix(" (cheapest)"), *row[1:]] for row in body]
    decimals = {len(row[4].split(".")[1]) if "." in row[4] else 0 for row in body}
    check(len(decimals) == 1, f"{name}: every cost of the comparison with the same decimals")
    check(body[0][0] == f"{name} (own)" and (seconds(body[0][2]), int(body[0][3]), body[0][4]) == own,
          f"{name}: its own tariff first")
    check(len(body) == 1 + len(rated_json), f"{name}: a row per other tariff")
    for row, entry in zip(body[1:], rated_json):
        check(row[0] == entry["host"] and int(row[3]) == entry["units"], f"{name}: the row of {entry['host']}")
        precision = len(row[4].split(".")[1]) if "." in row[4] else 0
        check(row[4] == amount(entry["cost"], precision), f"{name}: the cost under {entry['host']}")
        if entry["currency"] == row[1] and row[5]:
            check(abs(float(row[5]) - (float(row[4]) - float(own[2]))) < 1e-9, f"{name}: the difference")
    svg = chart(host, "Cost of the connections of ")
    labels = [text(t) for t in svg.iter(SVG + "text")]
    check(f"{name} (own tariff)" in labels, f"{name}: the chart names the own tariff")
    for entry in rated_json:
        check(entry["host"] in labels, f"{name}: a bar for {entry['host']}")


def check_overview(document, classic, currencies, month, rated=None):
    """The overview of one month: a row per host with its Total row, linked to its section, the
    cheapest tariff where others are compared, and the totals per currency."""
    overview = overview_of(document)
    (table,) = [t for t in overview.iter("table") if t.get("class") == "overview-hosts"]
    body = rows(table, "tbody")
    check([r[0] for r in body] == list(classic), f"the overview's hosts: {[r[0] for r in body]}")
    for row, line in zip(body, table.find("tbody").findall("tr")):
        name, time, units, cost, currency = row[:5]
        check((seconds(time), int(units), cost) == classic[name], f"{name}: the overview's figures")
        section = target(document, line.find("th"))
        check(section in months_of(document)[month].findall("section"), f"{name}: the link into {month}")
        check(text(section.find("h3")) == "Host definition: " + name, f"{name}: the link leads to its section")
        check(total_row(section)[2] == cost, f"{name}: the section's Total as the overview's")
        if rated is not None:
            (compared,) = [t for t in section.iter("table") if t.get("class") == "rated"]
            (marked,) = [r[0] for r in rows(compared, "tbody") if r[0].endswith(" (cheapest)")]
            marked = marked.removesuffix(" (cheapest)")
            check(row[5] == ("own tariff" if marked == f"{name} (own)" else marked), f"{name}: the cheapest")
    if currencies:
        check(currency_table(overview, "Total amount all hosts") == currencies, "the overview's totals")
    lead = text(overview.find("p"))
    check(lead == f"{len(classic)} hosts reported in {month.removeprefix('Month: ')}.", f"the overview says {lead!r}")
    check(target(document, overview.find("p")) is months_of(document)[month], "the overview links to the month")


def check_marked_days(telmony, work, document):
    """Each host's days name the public holidays and special days of April as the check lists the
    plan's dates, and the day chart marks the same days with the same names."""
    listed = {}
    host = None
    for line in run(telmony, work, "--check", "*", "4.98").splitlines():
        if line.startswith("Plan of "):
            host = line.split()[2]
        m = re.match(r"^  date      (\w+ \d\d\.04\.1998) (.+)$", line)
        if m:
            listed.setdefault(host, {})[m.group(1)] = m.group(2)
    check(listed["nordnet"]["Fri 10.04.1998"] == "public holiday: Good Friday", f"the check's dates: {listed}")
    for name, host in hosts_of(months_of(document)["Month: April 1998"]).items():
        (table,) = [t for t in host.iter("table") if t.get("class") == "days"]
        marked = {row[0]: row[5] for row in rows(table, "tbody") if len(row) > 5 and row[5]}
        check(marked == listed.get(name, {}), f"{name}: the marked days {marked}")
        svg = chart(host, "Cost per day of ")
        slots = {text(r.find(SVG + "title")) for r in svg.iter(SVG + "rect") if r.get("class") in ("holiday", "special")}
        check(slots == {f"{day}: {kind}" for day, kind in marked.items()}, f"{name}: the chart's marked days {slots}")
        caption = text(host.find("figure").find("figcaption")) if marked else ""
        for day, kind in marked.items():
            named = kind.split(": ", 1)[1] if ": " in kind else ""
            check(day in caption and named in caption, f"{name}: the chart's key names {day}")


def check_examples(telmony, work):
    classic, currencies = classic_totals(run(telmony, work, "*", "4.98"))
    check(len(classic) == 3 and len(currencies) == 2, "the classic report of the examples")
    document = page(telmony, work, "*", "4.98")
    check_month(document, classic, currencies, "Month: April 1998")
    check_overview(document, classic, currencies, "Month: April 1998")
    check(text(document.find("head").find("title")) == "telmony: April 1998", "the page's title names the month")

    document = page(telmony, work, "*", "4.98", "--connections", "--daily", "--rate-as=campus")
    hosts = check_month(document, classic, currencies, "Month: April 1998")
    rated = {h["host"]: h["rated_as"] for h in
             json.loads(run(telmony, work, "*", "4.98", "--format=json", "--rate-as=campus"))["months"][0]["hosts"]}
    charged_days = 0
    for name, host in hosts.items():
        charged_days += check_days(name, host, classic[name])
        check_connections(name, host, classic[name])
        check_rated(name, host, classic[name], rated[name])
    check(charged_days > 0, "some day has a bar")
    check_overview(document, classic, currencies, "Month: April 1998", rated)
    check_marked_days(telmony, work, document)


def check_range(telmony, work):
    months = {title: classic_totals(run(telmony, work, "*", number))
              for title, number in (("February 1998", "2.98"), ("March 1998", "3.98"), ("April 1998", "4.98"))}
    document = page(telmony, work, "*", "2.98", "--to=4.98", "--rate-as=campus")
    check(text(document.find("head").find("title")) == "telmony: February 1998 to April 1998", "the range's title")
    for title, (classic, currencies) in months.items():
        check_month(document, classic, currencies, "Month: " + title)
    (summary,) = [s for s in report_of(document).findall("section") if s.get("class") == "range"]
    check(text(summary.find("h2")) == "Summary: February 1998 to April 1998", "the range's title")
    hosts = hosts_of(summary)
    check(set(hosts) == set(months["April 1998"][0]), "a summary per host")
    for name, host in hosts.items():
        table = host.find("table")
        body = rows(table, "tbody")
        check([r[0] for r in body] == list(months), f"{name}: a row per month")
        for row, (classic, _) in zip(body, months.values()):
            check((seconds(row[1]), int(row[2]), row[3]) == classic[name], f"{name}: {row[0]} as its month")
        ((_, time, units, cost),) = rows(table, "tfoot")
        check(seconds(time) == sum(seconds(r[1]) for r in body), f"{name}: the range's time")
        check(int(units) == sum(int(r[2]) for r in body), f"{name}: the range's units")
        svg = chart(host, "Cost per month of ")
        bars = [r for r in svg.iter(SVG + "rect") if r.get("class") == "bar"]
        check(len(bars) == sum(1 for r in body if float(r[3]) > 0), f"{name}: a bar per month with a cost")
    totals = currency_table(summary, "Total amount all months")
    check(totals is not None and set(totals) == set(months["April 1998"][1]), "the totals over the range")
    check_range_overview(document, months, hosts, totals)


def check_range_overview(document, months, summaries, totals):
    """The overview of a range: a row per month linked to its section, a row per host linked to its
    summary with the same figures, and the totals over the range."""
    overview = overview_of(document)
    (table,) = [t for t in overview.iter("table") if t.get("class") == "overview-months"]
    body = rows(table, "tbody")
    check([r[0] for r in body] == list(months), f"the overview's months: {[r[0] for r in body]}")
    for row, link, (title, (classic, currencies)) in zip(body, table.find("tbody").findall("tr"), months.items()):
        check(text(target(document, link.find("th")).find("h2")) == "Month: " + title, f"{title}: the link")
        check(int(row[1]) == len(classic) and row[2] == "0", f"{title}: the hosts reported")
        amounts = [text(span) for span in link.iter("span")]
        check(amounts == [f"{figure} {currency}" for currency, figure in currencies.items()],
              f"{title}: the amounts {amounts}")
    (table,) = [t for t in overview.iter("table") if t.get("class") == "overview-hosts"]
    for row, line in zip(rows(table, "tbody"), table.find("tbody").findall("tr")):
        name, count, time, units, cost, currency = row[:6]
        section = target(document, line.find("th"))
        check(section is summaries[name], f"{name}: the link to its summary")
        ((_, s_time, s_units, s_cost),) = rows(section.find("table"), "tfoot")
        check((time, units, cost) == (s_time, s_units, s_cost), f"{name}: the summary's figures")
        check(int(count) == len(months), f"{name}: a month each")
        (compared,) = [t for t in section.iter("table") if t.get("class") == "rated"]
        (marked,) = [r[0].removesuffix(" (cheapest)") for r in rows(compared, "tbody") if r[0].endswith(" (cheapest)")]
        check(row[6] == ("own tariff" if marked == f"{name} (own)" else marked), f"{name}: the cheapest over the range")
        for month_row in section.find("table").find("tbody").findall("tr"):
            host = target(document, month_row.find("th"))
            check(text(host.find("h3")) == "Host definition: " + name, f"{name}: the link of {text(month_row)}")
            check(total_row(host)[2] == text(month_row.findall("td")[2]), f"{name}: the cost of {text(month_row)}")
    check(currency_table(overview, "Total amount all months") == totals, "the overview's totals over the range")


# Names with markup characters, a byte that is no UTF-8 and a control character, as a
# configuration may hold them; each must read back as the text it is (with U+FFFD for the bytes).
MARKUP_CONFIG = (
    b"[a<b&\"c']\n"
    b"u 0.10 <&>\n"
    b"t a 60 Day </td><script>x</script> & \"more\"\n"
    b"t b 120 Caf\xe9 \x01bell\n"
    b"d 0123456 a 12 b\n"
    b"[gone&<i>]\n"
    b"u 0.10 DM\n"
    b"t a 60 Day\n"
    b"d 0123456 a\n"
)


def check_markup(telmony, work):
    with open(os.path.join(work, "telmony.cfg"), "wb") as config:
        config.write(MARKUP_CONFIG)
    with open(os.path.join(work, "a<b&\"c'.log"), "w") as log:
        log.write("DATE 09.04.1998 START 11:30:00 END 12:45:00 DURATION 75 min, 0 sec\n")
    done = subprocess.run([telmony, "*", "4.98", "--format=html", "--connections", "--daily", "--rate-as=x<y"],
                          cwd=work, capture_output=True, check=False)
    check(done.returncode == 1, "a skipped host and a missing section end with status 1")
    document = parse(done.stdout, "names with markup")
    hosts = hosts_of(months_of(document)["Month: April 1998"])
    check(list(hosts) == ["a<b&\"c'"], f"the host's name as it is: {list(hosts)}")
    (table,) = [t for t in hosts["a<b&\"c'"].iter("table") if t.get("class") == "levels"]
    head, = rows(table, "thead")
    check(head[-1] == "Cost (<&>)", f"the currency as it is: {head[-1]!r}")
    names = [r[0] for r in rows(table, "tbody")]
    check(names == ["Day </td><script>x</script> & \"more\"", "Caf\ufffd \ufffdbell"], f"the level names: {names}")
    skipped = [text(li) for li in overview_of(document).iter("li")]
    check(len(skipped) == 2, f"the overview lists what was not reported: {skipped}")
    check(any(s.startswith("gone&<i>: ") for s in skipped), f"the skipped host as it is: {skipped}")
    check(any(s.startswith("x<y: ") for s in skipped), f"the missing section as it is: {skipped}")
    check(text(overview_of(document).find("p")) == "1 host reported, 1 not reported, in April 1998.",
          "the overview counts the host not reported")
    targets(document)


def main():
    telmony, examples = os.path.abspath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        for name in os.listdir(examples):
            shutil.copy(os.path.join(examples, name), work)
        check_examples(telmony, work)
        check_range(telmony, work)
    with tempfile.TemporaryDirectory() as work:
        check_markup(telmony, work)
    print("the HTML pages parse strictly and add up to the classic tables")


main()
