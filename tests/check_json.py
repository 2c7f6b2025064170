"""Checks ktbc --check --format=json output: one JSON object a line, each a diagnostic with
its file, a place from 1, a severity, a rule and a message. Exit 0 when every line is."""
import json
import sys

FIELDS = {"file": str, "line": int, "column": int, "severity": str, "rule": str, "message": str}


def main(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    if not lines:
        print("no diagnostics", file=sys.stderr)
        return 1
    for number, line in enumerate(lines, 1):
        obj = json.loads(line)
        if set(obj) != set(FIELDS):
            print(f"line {number}: fields {sorted(obj)}", file=sys.stderr)
            return 1
        for name, kind in FIELDS.items():
            if not isinstance(obj[name], kind) or isinstance(obj[name], bool):
                print(f"line {number}: {name} is not {kind.__name__}", file=sys.stderr)
                return 1
        if obj["line"] < 1 or obj["column"] < 1:
            print(f"line {number}: place {obj['line']}:{obj['column']}", file=sys.stderr)
            return 1
        if obj["severity"] not in ("error", "warning", "note"):
            print(f"line {number}: severity {obj['severity']}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
