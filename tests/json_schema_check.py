#!/usr/bin/env python3
"""Every JSON document that an end-to-end case expects (on standard output, or in a file written
with --output) is valid under the schema of docs/, and the schema itself is a valid schema.
  json_schema_check.py <schema> <e2e directory>"""
import json
import pathlib
import sys

import jsonschema


def documents(e2e):
    for case in sorted(pathlib.Path(e2e).iterdir()):
        candidates = [case / "expected" / "stdout"] + sorted((case / "expected" / "files").glob("*"))
        for path in candidates:
            if path.is_file() and path.read_bytes().startswith(b'{"program":"telmony"'):
                yield path


def main():
    schema = json.loads(pathlib.Path(sys.argv[1]).read_text())
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    failed = 0
    checked = {"report": 0, "check": 0}
    for path in documents(sys.argv[2]):
        document = json.loads(path.read_text(encoding="utf-8"))
        errors = sorted(validator.iter_errors(document), key=lambda e: list(e.absolute_path))
        for error in errors[:5]:
            print(f"{path}: {'/'.join(map(str, error.absolute_path))}: {error.message}")
        failed += bool(errors)
        checked[document.get("document", "report")] = checked.get(document.get("document", "report"), 0) + 1
    # Both documents are exercised, so that a schema that accepts nothing of one kind is no pass.
    if checked["report"] < 5 or checked["check"] < 3:
        print(f"too few documents found: {checked}")
        failed += 1
    print(f"validated {checked}; {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
