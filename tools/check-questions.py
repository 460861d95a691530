#!/usr/bin/env python3
"""Validate the server's seed question bank (assets/server/questions/*.json).

Prints a summary and exits non-zero on any problem.
Usage: tools/check-questions.py [questions-dir]
"""
import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_DIR = os.path.join(ROOT, "assets", "server", "questions")
FLAGS_DIR = os.path.join(ROOT, "assets", "resources", "flags")
ISO_JSON = "/usr/share/iso-codes/json/iso_3166-1.json"

PREFIXES = {
    "geography": "geo",
    "history": "his",
    "science": "sci",
    "sports": "spo",
    "entertainment": "ent",
    "music": "mus",
    "arts_literature": "art",
    "nature": "nat",
    "christmas": "xmas",
}
MIN_PER_CATEGORY = {c: 52 for c in PREFIXES}
MIN_PER_CATEGORY["christmas"] = 45
MIN_REGULAR_TOTAL = 416  # per language, the eight regular categories
MIN_PICTURES = 65
LANGS = ("fr", "en")
DIFFICULTIES = ("easy", "medium", "hard")
MAX_ANSWER = 23
MAX_QUESTION = 120
KEYS = {"id", "category", "picture", "difficulty", "fr", "en"}
LANG_KEYS = {"question", "correct", "wrong"}
PICTURE_RE = re.compile(r"^flags/([a-z]{2})\.svg$")
NBSP = "\u00a0"


def iso_codes():
    """Lower-case alpha-2 codes from the iso-codes package, or None if absent."""
    try:
        with open(ISO_JSON, encoding="utf-8") as f:
            return {e["alpha_2"].lower() for e in json.load(f)["3166-1"]}
    except (OSError, ValueError, KeyError):
        return None


def french_typography(text):
    """Problems with the spacing of French high punctuation and quotes."""
    problems = []
    for i, ch in enumerate(text):
        if ch in "?:!;»" and i > 0:
            before = text[i - 1]
            if ch in "?!" and before in "?!":
                continue
            if before != NBSP and before not in "\u202f":
                problems.append(f"no non-breaking space before '{ch}'")
        if ch == "«" and i + 1 < len(text) and text[i + 1] not in (NBSP, "\u202f"):
            problems.append("no non-breaking space after '«'")
    if '"' in text:
        problems.append('straight quotes, use « guillemets »')
    if "  " in text or text != text.strip():
        problems.append("stray spaces")
    return problems


def english_typography(text):
    problems = []
    if re.search(r"\s[?:!;]", text):
        problems.append("space before punctuation")
    if "  " in text or text != text.strip() or NBSP in text:
        problems.append("stray spaces")
    return problems


def main():
    qdir = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_DIR
    errors = []
    codes = iso_codes()
    have_flags = os.path.isdir(FLAGS_DIR)

    def err(where, msg):
        errors.append(f"{where}: {msg}")

    files = sorted(f for f in os.listdir(qdir) if f.endswith(".json"))
    for name in files:
        if name[:-5] not in PREFIXES:
            err(name, "unknown category file")

    ids = set()
    seen_text = {lang: {} for lang in LANGS}
    counts = {}
    pictures = 0
    flag_codes = []
    difficulty_counts = {d: 0 for d in DIFFICULTIES}

    for category, prefix in PREFIXES.items():
        path = os.path.join(qdir, category + ".json")
        counts[category] = 0
        if not os.path.exists(path):
            err(category, "file missing")
            continue
        try:
            with open(path, encoding="utf-8") as f:
                data = json.load(f)
        except ValueError as e:
            err(path, f"invalid JSON: {e}")
            continue
        if not isinstance(data, list):
            err(path, "top level is not an array")
            continue
        id_re = re.compile(rf"^{prefix}-\d{{3,}}$")
        for n, q in enumerate(data):
            where = f"{category}.json[{n}]"
            if not isinstance(q, dict):
                err(where, "not an object")
                continue
            qid = q.get("id")
            if isinstance(qid, str):
                where = f"{category}.json {qid}"
            if set(q) != KEYS:
                err(where, f"keys {sorted(q)} != {sorted(KEYS)}")
            if not isinstance(qid, str) or not id_re.match(qid):
                err(where, f"bad id {qid!r} (want {prefix}-NNN)")
            elif qid in ids:
                err(where, "duplicate id")
            else:
                ids.add(qid)
            if q.get("category") != category:
                err(where, f"category {q.get('category')!r} in {category}.json")
            if q.get("difficulty") not in DIFFICULTIES:
                err(where, f"bad difficulty {q.get('difficulty')!r}")
            else:
                difficulty_counts[q["difficulty"]] += 1
            picture = q.get("picture")
            if picture is not None:
                m = PICTURE_RE.match(picture) if isinstance(picture, str) else None
                if not m:
                    err(where, f"bad picture {picture!r} (want flags/<code>.svg)")
                else:
                    code = m.group(1)
                    if codes is not None and code not in codes:
                        err(where, f"{code!r} is not an ISO 3166-1 alpha-2 code")
                    if have_flags and not os.path.exists(os.path.join(FLAGS_DIR, code + ".svg")):
                        err(where, f"no flag assets/resources/flags/{code}.svg")
                    pictures += 1
                    flag_codes.append(code)
            for lang in LANGS:
                block = q.get(lang)
                lwhere = f"{where} [{lang}]"
                if not isinstance(block, dict) or set(block) != LANG_KEYS:
                    err(lwhere, f"want an object with {sorted(LANG_KEYS)}")
                    continue
                text, correct, wrong = block["question"], block["correct"], block["wrong"]
                if not isinstance(text, str) or not text:
                    err(lwhere, "question is not a non-empty string")
                    continue
                if len(text) > MAX_QUESTION:
                    err(lwhere, f"question has {len(text)} characters (max {MAX_QUESTION})")
                # Flag questions share their wording; the picture tells them apart.
                key = (text, picture)
                if key in seen_text[lang]:
                    err(lwhere, f"same question as {seen_text[lang][key]}")
                else:
                    seen_text[lang][key] = qid
                if not isinstance(wrong, list) or len(wrong) != 3:
                    err(lwhere, "wrong is not a list of 3 answers")
                    continue
                answers = [correct] + wrong
                if not all(isinstance(a, str) and a.strip() == a and a for a in answers):
                    err(lwhere, "answers must be non-empty trimmed strings")
                    continue
                if len({a.casefold() for a in answers}) != 4:
                    err(lwhere, f"answers not all distinct: {answers}")
                for a in answers:
                    if len(a) > MAX_ANSWER:
                        err(lwhere, f"answer {a!r} has {len(a)} characters (max {MAX_ANSWER})")
                checks = french_typography if lang == "fr" else english_typography
                for part in [text] + answers:
                    for p in checks(part):
                        err(lwhere, f"{p}: {part!r}")
            counts[category] += 1

    for category, minimum in MIN_PER_CATEGORY.items():
        if counts.get(category, 0) < minimum:
            err(category, f"{counts.get(category, 0)} questions (min {minimum})")
    regular = sum(c for k, c in counts.items() if k != "christmas")
    if regular < MIN_REGULAR_TOTAL:
        err("total", f"{regular} regular questions (min {MIN_REGULAR_TOTAL})")
    if pictures < MIN_PICTURES:
        err("total", f"{pictures} questions with a picture (min {MIN_PICTURES})")
    if len(set(flag_codes)) != len(flag_codes):
        dups = sorted({c for c in flag_codes if flag_codes.count(c) > 1})
        err("flags", f"flag used twice: {dups}")

    for category in PREFIXES:
        print(f"{category:16} {counts.get(category, 0):4}")
    print(f"{'regular total':16} {regular:4}  (per language)")
    print(f"{'all':16} {sum(counts.values()):4}")
    print(f"{'with picture':16} {pictures:4}")
    print("difficulty       " + ", ".join(f"{d} {n}" for d, n in difficulty_counts.items()))
    print("flags            " + " ".join(sorted(flag_codes)))
    if codes is None:
        print("note: iso-codes not installed, country codes only checked for shape")
    if not have_flags:
        print("note: assets/resources/flags absent, flag files not checked")
    if errors:
        print(f"\n{len(errors)} problem(s):", file=sys.stderr)
        for e in errors:
            print("  " + e, file=sys.stderr)
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
