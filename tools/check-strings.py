#!/usr/bin/env python3
"""Checks the string tables and the locale table.

Every entry of the localization asset needs a unique id and name and a non-empty value in every
language column; a text's placeholders ({0}, {1}, ...) must be the same in every language; every
key of the required-keys table must be present under its name; every language of the asset must
have a locale in the locale table, whose lines must be "code / name".

Usage: check-strings.py [--asset FILE] [--locales FILE] [--required FILE]
Exit status 0 when everything holds, 1 with one line per problem otherwise.
"""
import argparse
import json
import re
import sys
from collections import Counter
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
KEY_TYPES = {"String", "Audio", "Texture", "Sprite", "Prefab", "Object"}
PLACEHOLDER = re.compile(r"\{(\d+)\}")
REQUIRED_ENTRY = re.compile(r'\{\s*(\d+)\s*,\s*"((?:[^"\\]|\\.)*)"\s*\}')


def check_asset(asset, problems):
    if asset.get("kind") != "strings":
        problems.append('asset: top-level "kind" must be "strings"')
    languages = asset.get("languages")
    if not isinstance(languages, list) or not languages:
        problems.append("asset: no languages")
        return {}, []
    columns, names = [], []
    for n, lang in enumerate(languages):
        if not isinstance(lang, dict) or not isinstance(lang.get("name"), str) or not lang["name"].strip() \
                or not isinstance(lang.get("column"), str) or not lang["column"]:
            problems.append(f"asset: language {n} needs a name and a column")
            continue
        columns.append(lang["column"])
        names.append(lang["name"])
    for dup in [c for c, k in Counter(columns).items() if k > 1]:
        problems.append(f"asset: column '{dup}' used by two languages")
    for dup in [c for c, k in Counter(names).items() if k > 1]:
        problems.append(f"asset: language name '{dup}' used twice")
    index = asset.get("defaultLanguageIndex", 0)
    if not isinstance(index, int) or not 0 <= index < len(languages):
        problems.append(f"asset: defaultLanguageIndex {index!r} is outside the language list")

    keys = asset.get("keys")
    if not isinstance(keys, list):
        problems.append('asset: "keys" must be a list')
        return {}, names
    by_id, seen_names = {}, set()
    for n, entry in enumerate(keys):
        where = f"key #{n}"
        if not isinstance(entry, dict):
            problems.append(f"{where}: not an object")
            continue
        key_id, name = entry.get("id"), entry.get("name")
        if not isinstance(key_id, int) or isinstance(key_id, bool):
            problems.append(f"{where}: id must be an integer")
            continue
        where = f"key {key_id}"
        if not isinstance(name, str) or not name:
            problems.append(f"{where}: name must be a non-empty text")
            name = None
        if key_id in by_id:
            problems.append(f"{where}: id used twice")
        if name is not None:
            if name in seen_names:
                problems.append(f"{where}: name '{name}' used twice")
            seen_names.add(name)
        key_type = entry.get("type", "String")
        if key_type not in KEY_TYPES:
            problems.append(f"{where}: unknown type {key_type!r}")
        placeholders = {}
        for column in columns:
            value = entry.get(column)
            if not isinstance(value, str) or not value.strip():
                problems.append(f"{where} ({name}): missing or empty '{column}'")
                continue
            placeholders[column] = Counter(PLACEHOLDER.findall(value))
        if key_type == "String" and len(set(map(lambda c: tuple(sorted(c.items())), placeholders.values()))) > 1:
            detail = ", ".join(f"{c}: {sorted(p.elements())}" for c, p in placeholders.items())
            problems.append(f"{where} ({name}): placeholders differ between languages ({detail})")
        by_id[key_id] = name
    return by_id, names


def read_required(path):
    return [(int(i), bytes(n, "utf-8").decode("unicode_escape")) for i, n in REQUIRED_ENTRY.findall(path.read_text("utf-8"))]


def check_locales(text, language_names, problems):
    names = set()
    for number, raw in enumerate(text.split("\n"), start=1):
        line = raw.strip()
        if not line or line.startswith("//"):
            continue
        parts = line.split("/")
        if len(parts) != 2 or not parts[0].strip() or not parts[1].strip():
            problems.append(f"locales line {number}: expected 'code / name', got '{line}'")
            continue
        names.add(parts[1].strip())
    for name in language_names:
        if name not in names:
            problems.append(f"locales: no locale for the language '{name}'")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--asset", type=Path, default=ROOT / "assets/resources/CGLocalization/LocalizationAsset.json")
    parser.add_argument("--locales", type=Path, default=ROOT / "assets/resources/CGLocalization/Locales.txt")
    parser.add_argument("--required", type=Path, default=ROOT / "tests/client/localization/RequiredKeys.h")
    args = parser.parse_args()

    problems = []
    try:
        asset = json.loads(args.asset.read_text("utf-8"))
    except (OSError, ValueError) as error:
        print(f"{args.asset}: {error}")
        return 1
    if not isinstance(asset, dict):
        print(f"{args.asset}: not a JSON object")
        return 1
    by_id, language_names = check_asset(asset, problems)

    try:
        required = read_required(args.required)
    except OSError as error:
        problems.append(f"{args.required}: {error}")
        required = []
    if not required and not problems:
        problems.append(f"{args.required}: no required keys found")
    for key_id, name in required:
        if key_id not in by_id:
            problems.append(f"required key {key_id} ({name}) is missing")
        elif by_id[key_id] != name:
            problems.append(f"required key {key_id} is named '{by_id[key_id]}', expected '{name}'")

    try:
        check_locales(args.locales.read_text("utf-8"), language_names, problems)
    except OSError as error:
        problems.append(f"{args.locales}: {error}")

    for problem in problems:
        print(problem)
    if not problems:
        print(f"{len(by_id)} keys in {len(language_names)} languages, {len(required)} required keys present")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
