#!/usr/bin/env python3
"""Validate the server's seed question bank (assets/server/questions/*.json).

Prints a summary and exits non-zero on any problem.
Usage: tools/check-questions.py [questions-dir]
"""
import json
import os
import re
import sys
import unicodedata

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_DIR = os.path.join(ROOT, "assets", "server", "questions")
FLAGS_DIR = os.path.join(ROOT, "assets", "resources", "flags")
ISO_JSON = "/usr/share/iso-codes/json/iso_3166-1.json"

# One line per category: id prefix, fewest questions, and whether the difficulty spread and
# the answer-giveaway checks are enforced (they are once the category has been grown and
# reviewed; until then their findings are only printed).
CATEGORIES = {
    # category          prefix  minimum  strict
    "geography":       ("geo",   200,    True),
    "history":         ("his",   200,    True),
    "science":         ("sci",   200,    True),
    "sports":          ("spo",   200,    True),
    "entertainment":   ("ent",   200,    True),
    "music":           ("mus",   200,    True),
    "arts_literature": ("art",   200,    True),
    "nature":          ("nat",   200,    True),
    "christmas":       ("xmas",  100,    True),
}
PREFIXES = {c: rule[0] for c, rule in CATEGORIES.items()}
MIN_PICTURES = 65
# Shares of easy, medium and hard questions a category aims at, and how far it may stray.
SPREAD = {"easy": 35, "medium": 45, "hard": 20}
SPREAD_TOLERANCE = 10
# Two questions with the same right answer ask the same thing when they share at least this
# share of their meaningful words (the words left once the little ones below are dropped).
SIMILAR_WORDING = 0.6
LITTLE_WORDS = set("""
a an the of in on at to for from by with and or is are was were be been does do did has have had
what which who whom whose where when how many much this that these those its it his her their
le la les l un une des du de d au aux en dans sur par pour avec et ou est sont a ont fut quel
quelle quels quelles qui que qu quoi ou combien ce cet cette ces son sa ses leur leurs se s y
""".split())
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


def normalise(text):
    """Lower case, no accents, no punctuation, single spaces: what two wordings share."""
    text = unicodedata.normalize("NFKD", text.casefold())
    text = "".join(ch for ch in text if not unicodedata.combining(ch))
    return " ".join(re.sub(r"[^\w]+", " ", text).split())


def meaningful_words(text):
    return {w for w in normalise(text).split() if w not in LITTLE_WORDS}


def alike(a, b):
    """Share of meaningful words two wordings have in common (0 to 1)."""
    if not a or not b:
        return 0.0
    return len(a & b) / len(a | b)


def giveaways(text, correct, wrong):
    """Ways the right answer stands out from the three wrong ones by its form alone."""
    found = []
    lengths = [len(w) for w in wrong]
    if len(correct) >= 2 * max(lengths) and len(correct) - max(lengths) >= 8:
        found.append("right answer much longer than every wrong one")
    if 2 * len(correct) <= min(lengths) and min(lengths) - len(correct) >= 8:
        found.append("right answer much shorter than every wrong one")

    def digit(a):
        return any(ch.isdigit() for ch in a)

    if digit(correct) != digit(wrong[0]) and all(digit(w) == digit(wrong[0]) for w in wrong):
        found.append("right answer alone " + ("with" if digit(correct) else "without") + " a digit")
    if correct[:1].islower() != wrong[0][:1].islower() and all(
            w[:1].islower() == wrong[0][:1].islower() for w in wrong):
        found.append("right answer alone in its capitalisation")
    asked = f" {normalise(text)} "
    right = normalise(correct)
    if len(right) >= 4 and f" {right} " in asked and not any(f" {normalise(w)} " in asked for w in wrong):
        found.append("right answer written in the question")
    return found


def spread_problems(counts):
    """Difficulty shares of a category that stray too far from the aim."""
    total = sum(counts.values())
    problems = []
    for d, aim in SPREAD.items():
        share = 100 * counts.get(d, 0) / total if total else 0
        if abs(share - aim) > SPREAD_TOLERANCE:
            problems.append(f"{share:.0f} % {d} (aim {aim} ± {SPREAD_TOLERANCE})")
    return problems


def main():
    qdir = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_DIR
    errors = []
    warnings = []
    codes = iso_codes()
    have_flags = os.path.isdir(FLAGS_DIR)

    def err(where, msg):
        errors.append(f"{where}: {msg}")

    def strict_err(category, where, msg):
        (errors if CATEGORIES[category][2] else warnings).append(f"{where}: {msg}")

    files = sorted(f for f in os.listdir(qdir) if f.endswith(".json"))
    for name in files:
        if name[:-5] not in PREFIXES:
            err(name, "unknown category file")

    ids = set()
    seen_text = {lang: {} for lang in LANGS}
    seen_normal = {lang: {} for lang in LANGS}
    by_answer = {lang: {} for lang in LANGS}  # normalised right answer -> [(wording, id)]
    counts = {}
    spreads = {}
    pictures = 0
    flag_codes = []
    difficulty_counts = {d: 0 for d in DIFFICULTIES}

    for category, prefix in PREFIXES.items():
        path = os.path.join(qdir, category + ".json")
        counts[category] = 0
        spreads[category] = {d: 0 for d in DIFFICULTIES}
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
                spreads[category][q["difficulty"]] += 1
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
                    # Across the whole bank: the same wording but for case, accents and
                    # punctuation is the same question.
                    nkey = (normalise(text), picture)
                    if nkey in seen_normal[lang]:
                        err(lwhere, f"same question as {seen_normal[lang][nkey]} but for case or punctuation")
                    else:
                        seen_normal[lang][nkey] = qid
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
                if picture is None and isinstance(correct, str):
                    wording = meaningful_words(text)
                    same_answer = by_answer[lang].setdefault(normalise(correct), [])
                    for other, other_id in same_answer:
                        ratio = alike(wording, other)
                        if ratio >= SIMILAR_WORDING:
                            err(lwhere, f"asks the same as {other_id} ({ratio:.2f} alike, same answer)")
                    same_answer.append((wording, qid))
                for g in giveaways(text, correct, wrong):
                    strict_err(category, lwhere, f"{g}: {correct!r} / {wrong}")
                checks = french_typography if lang == "fr" else english_typography
                for part in [text] + answers:
                    for p in checks(part):
                        err(lwhere, f"{p}: {part!r}")
            counts[category] += 1

    for category, (_, minimum, _) in CATEGORIES.items():
        if counts.get(category, 0) < minimum:
            err(category, f"{counts.get(category, 0)} questions (min {minimum})")
        for p in spread_problems(spreads[category]):
            strict_err(category, category, f"difficulty spread: {p}")
    regular = sum(c for k, c in counts.items() if k != "christmas")
    if pictures < MIN_PICTURES:
        err("total", f"{pictures} questions with a picture (min {MIN_PICTURES})")
    if len(set(flag_codes)) != len(flag_codes):
        dups = sorted({c for c in flag_codes if flag_codes.count(c) > 1})
        err("flags", f"flag used twice: {dups}")

    for category in PREFIXES:
        spread = spreads[category]
        shares = " ".join(f"{d[0]} {spread[d]:3}" for d in DIFFICULTIES)
        print(f"{category:16} {counts.get(category, 0):4}   {shares}")
    print(f"{'regular total':16} {regular:4}  (per language)")
    print(f"{'all':16} {sum(counts.values()):4}")
    print(f"{'with picture':16} {pictures:4}")
    print("difficulty       " + ", ".join(f"{d} {n}" for d, n in difficulty_counts.items()))
    print("flags            " + " ".join(sorted(flag_codes)))
    if codes is None:
        print("note: iso-codes not installed, country codes only checked for shape")
    if not have_flags:
        print("note: assets/resources/flags absent, flag files not checked")
    if warnings:
        print(f"\n{len(warnings)} finding(s) in categories not yet held to the spread and giveaway checks:")
        for w in warnings:
            print("  " + w)
    if errors:
        print(f"\n{len(errors)} problem(s):", file=sys.stderr)
        for e in errors:
            print("  " + e, file=sys.stderr)
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
