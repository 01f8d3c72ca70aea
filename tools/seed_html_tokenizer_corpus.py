#!/usr/bin/env python3
"""Seeds the html_tokenizer fuzz target's working corpus with html5lib's tokenizer inputs.

Each distinct input becomes one file: a first byte naming the initial state the case runs
in (its index in the fuzz target's list of states), then the input as UTF-8. Inputs of
"doubleEscaped" cases are unescaped; a lone surrogate is written as its three-byte form.

usage: seed_html_tokenizer_corpus.py HTML5LIB_TOKENIZER_DIR OUTPUT_DIR
"""

import hashlib
import json
import pathlib
import re
import sys

STATES = ["Data state", "RCDATA state", "RAWTEXT state", "Script data state", "PLAINTEXT state",
          "CDATA section state"]


def unescape(text):
    return re.sub(r"\\u([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), text)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    source = pathlib.Path(sys.argv[1])
    target = pathlib.Path(sys.argv[2])
    target.mkdir(parents=True, exist_ok=True)
    written = 0
    for test_file in sorted(source.glob("*.test")):
        for test in json.loads(test_file.read_text(encoding="utf-8")).get("tests", []):
            text = unescape(test["input"]) if test.get("doubleEscaped") else test["input"]
            data = text.encode("utf-8", "surrogatepass")
            for state in test.get("initialStates", ["Data state"]):
                unit = bytes([STATES.index(state)]) + data
                path = target / hashlib.sha1(unit).hexdigest()
                if not path.exists():
                    path.write_bytes(unit)
                    written += 1
    print(f"{written} inputs written to {target}")


if __name__ == "__main__":
    main()
