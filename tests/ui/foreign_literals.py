#!/usr/bin/env python3
"""Fails, naming file, line and literal, when a string literal in a .cpp/.h under src/ holds a letter
of a script other than Latin (Cyrillic, Greek, CJK, Arabic, Hebrew, ...). Interface texts live in the
text table (src/load/text_table_data.cpp); literals inside logf(...) calls and comments are not
interface; the allow-list names the few literals that must stay (a file format, a log helper).
Usage: foreign_literals.py SOURCE_DIR [ALLOW_LIST]"""

import pathlib
import sys
import unicodedata

TABLE = "src/load/text_table_data.cpp"
LOG_CALLS = {"logf"}
# Letters of the Common script that carry no language: µ, ª, º.
NEUTRAL_LETTERS = {"MICRO SIGN", "FEMININE ORDINAL INDICATOR", "MASCULINE ORDINAL INDICATOR"}


def foreign(text):
    for ch in text:
        if not unicodedata.category(ch).startswith("L") or ch.isascii():
            continue
        name = unicodedata.name(ch, "")
        if "LATIN" not in name and name not in NEUTRAL_LETTERS:
            return True
    return False


def literals(source):
    """(line, text) of every string literal outside comments and outside log calls."""
    out, i, line, depth, n = [], 0, 1, 0, len(source)
    log_depths = []  # paren depth at which each open log call started
    while i < n:
        c = source[i]
        if c == "\n":
            line += 1
            i += 1
        elif source.startswith("//", i):
            i = source.find("\n", i)
            i = n if i < 0 else i
        elif source.startswith("/*", i):
            end = source.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += source.count("\n", i, end)
            i = end
        elif c == 'R' and source.startswith('R"', i) and (i == 0 or not source[i - 1].isalnum() or source[i - 1] in "8uUL"):
            open_end = source.index("(", i)
            closing = ")" + source[i + 2:open_end] + '"'
            end = source.index(closing, open_end) + len(closing)
            if not log_depths:
                out.append((line, source[open_end + 1:end - len(closing)]))
            line += source.count("\n", i, end)
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and source[j] != c:
                j += 2 if source[j] == "\\" else 1
            if c == '"' and not log_depths:
                out.append((line, source[i + 1:j]))
            i = j + 1
        elif c.isalpha() or c == "_":
            j = i
            while j < n and (source[j].isalnum() or source[j] == "_"):
                j += 1
            word, k = source[i:j], j
            while k < n and source[k] in " \t\n":
                k += 1
            if word in LOG_CALLS and k < n and source[k] == "(":
                log_depths.append(depth)
            i = j
        else:
            if c == "(":
                depth += 1
            elif c == ")":
                depth -= 1
                if log_depths and log_depths[-1] == depth:
                    log_depths.pop()
            i += 1
    return out


def main():
    root = pathlib.Path(sys.argv[1])
    allowed = set()
    if len(sys.argv) > 2:
        for row in pathlib.Path(sys.argv[2]).read_text(encoding="utf-8").splitlines():
            if row.strip() and not row.startswith("#"):
                path, _, text = row.partition("\t")
                allowed.add((path, text))
    found = []
    for path in sorted((root / "src").rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        rel = path.relative_to(root).as_posix()
        if rel == TABLE:
            continue
        for line, text in literals(path.read_text(encoding="utf-8")):
            if foreign(text) and (rel, text) not in allowed:
                found.append(f"{rel}:{line}: \"{text}\"")
    if found:
        print("string literals in a script other than Latin outside the text table and log calls:")
        print("\n".join(found))
        return 1
    print("no literal in a script other than Latin outside the text table and log calls")
    return 0


if __name__ == "__main__":
    sys.exit(main())
