#!/usr/bin/env python3
"""Fails when a function of the program's sources (tests aside) is longer than the limit.

A function is a definition whose head starts at the first column and whose body ends at the first
line after it that is a closing brace at the first column, as every source of the project is laid
out. Usage: function_length_check.py SOURCE_DIR [LIMIT]
"""
import pathlib
import re
import sys

NOT_A_FUNCTION = re.compile(r'(namespace|struct|class|enum|union|extern|template\s*<[^>]*>\s*(struct|class))\b|[#/}]')


def long_functions(root, limit):
    found = []
    files = sorted(p for p in pathlib.Path(root).rglob('*') if p.suffix in ('.cc', '.h'))
    for path in files:
        if path.name.endswith('_test.cc'):
            continue
        lines = path.read_text(errors='replace').split('\n')
        head = None  # line index where a definition's head began
        body = None  # line index of its opening brace
        for index, line in enumerate(lines):
            if body is not None:
                if line.startswith('}'):
                    length = index - head + 1
                    if length > limit:
                        found.append(f'{path}:{head + 1}: {length} lines: {lines[head].strip()[:70]}')
                    head = body = None
                continue
            if head is None:
                if not line or line[0].isspace() or NOT_A_FUNCTION.match(line) or '=' in line.split('(')[0]:
                    continue
                head = index
            if line.rstrip().endswith('{'):
                body = index
            elif line.rstrip().endswith(';') or line.rstrip().endswith('}'):
                head = None
    return found


def main():
    root = sys.argv[1]
    limit = int(sys.argv[2]) if len(sys.argv) > 2 else 70
    found = long_functions(root, limit)
    for entry in found:
        print(entry)
    if found:
        print(f'{len(found)} function(s) over {limit} lines', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
