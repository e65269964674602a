#!/usr/bin/env python3
"""Runs the cases of the table tests/check_findings/cases: each case is the clean setup of the
table with a few files or lines changed, and names the finding lines that --check prints for it.
A case runs in a fresh temporary tree root/parent/cwd, with cwd as working directory; it passes
when the findings (the lines between the banner and the first empty line) are exactly the case's
finding rows in their order, the output holds every shown line, the exit status is the case's,
nothing is written to the error stream and no file of the tree was created, removed or changed.

usage: check_findings.py TELMONY CASES [NAME...]   (every case when no NAME is given)
"""
import datetime
import hashlib
import os
import re
import shlex
import subprocess
import sys
import tempfile


def parse_table(path):
    """The cases of the table in their order: (name, [(key, value)]) each."""
    cases = []
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table.read().splitlines(), 1):
            if not line.strip() or line.startswith("#"):
                continue
            if re.fullmatch(r"\[[A-Za-z0-9_-]+\]", line):
                cases.append((line[1:-1], []))
                continue
            key, bar, value = line.partition("|")
            if not bar or not cases:
                sys.exit(f"{path}:{number}: neither [name] nor KEY | VALUE: {line!r}")
            cases[-1][1].append((key.strip(), value[1:] if value.startswith(" ") else value))
    return cases


def as_bytes(text):
    r"""The line of a file as bytes, \xHH standing for a byte."""
    parts = re.split(r"\\x([0-9A-Fa-f]{2})", text)
    return b"".join(bytes([int(p, 16)]) if i % 2 else p.encode("utf-8") for i, p in enumerate(parts))


class Case:
    """What a case sets up and what it expects."""

    def __init__(self, name, rows, clean=None):
        self.name = name
        self.args = list(clean.args) if clean else []
        self.files = {path: list(lines) for path, lines in clean.files.items()} if clean else {}
        self.findings, self.shown, self.status = [], [], None
        replaced = set()
        for key, value in rows:
            self.read_row(key, value, replaced)
        if self.status is None:
            sys.exit(f"case {name}: no status row")

    def read_row(self, key, value, replaced):
        year = str(datetime.date.today().year)
        if key == "args":
            self.args = shlex.split(value)
        elif key == "remove":
            self.files.pop(value, None)
        elif key == "finding":
            self.findings.append(value.replace("@YEAR@", year))
        elif key == "shows":
            self.shown.append(value.replace("@YEAR@", year))
        elif key == "status":
            self.status = int(value)
        elif key.endswith("+"):
            self.files.setdefault(key[:-1].strip(), []).append(as_bytes(value))
        elif re.fullmatch(r".+:\d+", key):
            path, number = key.rsplit(":", 1)
            lines = self.files.get(path, [])
            if not 1 <= int(number) <= len(lines):
                sys.exit(f"case {self.name}: {path} has no line {number}")
            lines[int(number) - 1] = as_bytes(value)
        else:
            if key not in replaced:
                self.files[key] = []
                replaced.add(key)
            self.files[key].append(as_bytes(value))


def snapshot(root):
    """Every file and folder below root with its kind, mode and content."""
    found = {}
    for folder, folders, files in os.walk(root):
        for name in folders + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            digest = ""
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as file:
                    digest = hashlib.sha256(file.read()).hexdigest()
            found[os.path.relpath(path, root)] = (info.st_mode, digest)
    return found


def findings_of(stdout):
    """The lines between the banner (the leading lines of '*') and the first empty line."""
    lines = stdout.splitlines()
    start = 0
    while start < len(lines) and lines[start].startswith("*"):
        start += 1
    end = start
    while end < len(lines) and lines[end] and lines[end] != "Files used:":
        end += 1
    return lines[start:end]


def indented(lines):
    return [f"  {line}" for line in lines] or ["  (none)"]


def run(telmony, case):
    """The failures of the case, as lines to print (none when it passes)."""
    with tempfile.TemporaryDirectory() as work:
        cwd = os.path.join(work, "root", "parent", "cwd")
        os.makedirs(cwd)
        for path, lines in case.files.items():
            with open(os.path.normpath(os.path.join(cwd, path)), "wb") as file:
                file.write(b"".join(line + b"\n" for line in lines))
        before = snapshot(os.path.join(work, "root"))
        done = subprocess.run([telmony, *case.args], cwd=cwd, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=120, check=False)
        after = snapshot(os.path.join(work, "root"))
    stdout = done.stdout.decode("utf-8", "surrogateescape")
    stderr = done.stderr.decode("utf-8", "surrogateescape")
    failures = []
    found = findings_of(stdout)
    if found != case.findings:
        failures += ["the findings differ; expected:", *indented(case.findings), "got:", *indented(found)]
    failures += [f"the output lacks the line {line!r}" for line in case.shown if line not in stdout.splitlines()]
    if done.returncode != case.status:
        failures.append(f"the exit status is {done.returncode}, expected {case.status}")
    if stderr:
        failures += ["the error stream is not empty:", *indented(stderr.splitlines())]
    if before != after:
        changed = sorted(set(before.items()) ^ set(after.items()))
        failures.append(f"the run changed the file tree: {sorted({path for path, _ in changed})}")
    if failures and found == case.findings:
        failures += ["the output was:", *indented(stdout.splitlines())]
    return failures


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    telmony, table = os.path.abspath(sys.argv[1]), sys.argv[2]
    rows = parse_table(table)
    if not rows or rows[0][0] != "clean":
        sys.exit(f"{table}: the first case must be [clean], the setup that the others change")
    clean = Case(*rows[0])
    cases = [clean] + [Case(name, case_rows, clean) for name, case_rows in rows[1:]]
    names = [case.name for case in cases]
    if len(set(names)) != len(names):
        sys.exit(f"{table}: a case name is used twice")
    wanted = sys.argv[3:] or names
    unknown = set(wanted) - set(names)
    if unknown:
        sys.exit(f"{table}: no case {sorted(unknown)}")
    failed = 0
    for case in (c for c in cases if c.name in wanted):
        failures = run(telmony, case)
        if failures:
            failed += 1
            print(f"case {case.name} ({' '.join(case.args)}) fails:", *failures, sep="\n", end="\n\n")
    print(f"{len(wanted) - failed} of {len(wanted)} cases of {table} pass")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
