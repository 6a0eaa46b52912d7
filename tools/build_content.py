#!/usr/bin/env python3
"""Builds the shipped word list and sentence grammars from their UTF-8 sources and checks them.

Sources live in tools/content/ (UTF-8, LF); the program reads CP932 with CR LF, so this script
converts them into data/ and then checks the written bytes the way the program will read them.
Limits: only the placeholder forms the shipped grammars use are understood by the checks
([name], [key=name], [*key]); the help page is checked for its labels, not rendered.

Usage:
  build_content.py            write data/ files, check them, print a few sample sentences
  build_content.py --check    write nothing; fail when data/ differs from what would be built
  build_content.py --samples N --seed S   print N samples per grammar (default 4)
  build_content.py --grammar SOURCE      check one grammar source (e.g. a changed 色.kiv.txt), write nothing
"""

import argparse
import os
import random
import re
import sys
import unicodedata

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "tools", "content")
DATA = os.path.join(ROOT, "data")
SENTENCE_FOLDER = "表示データ"

WORD_SOURCE = "mirabo.dat.txt"
WORD_TARGET = "mirabo.dat"
MIN_WORDS = 800
MAX_WORDS = 2048  # the program loads no more entries than this
LINE_PARSE_LIMIT = 256  # the program looks at no more bytes of a word-list line than this

GRAMMAR_BYTES_LIMIT = 1048575
GRAMMAR_LINES_LIMIT = 8192
SEGMENT_BYTES_LIMIT = 123  # a longer segment no longer fits the program's text buffer
SEGMENTS_LIMIT = 1023
SENTENCE_BYTES_LIMIT = 65535

# Segments shown one at a time must be readable at a glance.
DEFAULT_SEGMENT_CHARS = (2, 8)
# The colour-naming grammar shows single colour words, some of one character (赤, 青).
SEGMENT_CHARS_BY_TARGET = {"色.kiv": (1, 8)}

# Every grammar must keep giving new sentences to someone who reads for weeks.
VARIETY_DRAWS = 20000
VARIETY_MIN_DISTINCT = 1000

# The colour-naming exercise asks for the ink colour, so it may name only the eight inks of the
# program's colour table (black, red, yellow, green, light blue, blue, purple, white).
COLOUR_GRAMMAR = "色.kiv"
COLOUR_WORDS = {
    "black": ("黒", "くろ"), "red": ("赤", "あか"), "yellow": ("黄色", "きいろ"), "green": ("緑", "みどり"),
    "light blue": ("水色", "みずいろ"), "blue": ("青", "あお"), "purple": ("紫", "むらさき"), "white": ("白", "しろ"),
}

# Rules that must offer at least so many alternatives: (grammar, rule) -> count.
MIN_RULE_ALTERNATIVES = {("ことわざ.kiv", "[ことわざ]"): 300}

# The default grammar is also shipped among the grammars to choose from, under this name.
DEFAULT_GRAMMAR_COPY = "標準.kiv"

# Every menu label the help page must name, exactly as the menus show them.
MENU_LABELS = [
    "表示時間", "マウスで追うと進む", "ランダム", "ランダム f/1ゆらぎ", "STOP 左クリックで進みます。",
    "0.800秒", "0.700秒", "0.600秒", "0.500秒", "0.400秒", "0.300秒", "0.200秒", "0.100秒",
    "0.075秒", "0.050秒", "0.025秒",
    "背景", "BMPファイルを読み込みます", "オリジナル", "黒", "白", "タイル", "上下",
    "中心の●を見て視野を増やす",
    "色", "黒色", "赤色", "黄色", "緑色", "水色", "青色", "紫色", "白色", "色々",
    "タイマー", "ＯＦＦ", "　３分", "　５分", "１０分", "１５分", "３０分",
    "大きさ", "普通", "大きい",
    "表示法", "四点　目を適度に動かします", "ランダム　目も使い、頭を柔軟にします",
    "表示モード", "十字", "速読;記憶;モード", "○モード", "ひらがな", "四文字熟語",
    "迷路モード", "１０×１０", "２０×２０",
    "音", "音なし", "音あり",
    "脳と目の緊張をほぐす",
    "集中と解きほぐし", "右巻き集中", "右巻き解きほぐし", "左巻き解きほぐし", "左巻き集中",
    "文字の色を言う", "ヘルプ", "終了", "元に戻る",
]
HELP_PAGE = "はじめにお読みください.html"
# The keys the window answers to, as the help page names them.
KEY_LABELS = ["スペース", "Enter", "Shift+F10", "アプリケーションキー", "F1", "Esc"]


class Problems:
    """Collects every problem so that one run reports them all."""

    def __init__(self):
        self.items = []

    def add(self, where, text):
        self.items.append(f"{where}: {text}")

    def __bool__(self):
        return bool(self.items)


# ---------------------------------------------------------------------------
# [SECTION] shared helpers


def read_source(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if "\r" in text:
        raise SystemExit(f"{path}: source must use LF line ends")
    return text


def to_cp932_crlf(lines, where, problems):
    """Joins lines with CR LF (and one after the last) and encodes them in CP932."""
    out = bytearray()
    for number, line in enumerate(lines, 1):
        try:
            out += line.encode("cp932")
        except UnicodeEncodeError as e:
            problems.add(f"{where}:{number}", f"not CP932: {line[e.start:e.end]!r} in {line!r}")
        out += b"\r\n"
    return bytes(out)


def is_lead_byte(b):
    return 0x81 <= b <= 0x9F or 0xE0 <= b <= 0xFC


def split_crlf_lines(data):
    """Cuts bytes into lines at CR LF found on character boundaries, as the grammar loader does."""
    lines, start, i = [], 0, 0
    while i < len(data):
        if data[i] == 0x0D and i + 1 < len(data) and data[i + 1] == 0x0A:
            lines.append(data[start:i])
            i += 2
            start = i
        elif is_lead_byte(data[i]):
            i += 2
        else:
            i += 1
    lines.append(data[start:])  # after a final CR LF this is the empty closing line
    return lines


def check_round_trip(data, where, problems):
    try:
        text = data.decode("cp932")
    except UnicodeDecodeError as e:
        problems.add(where, f"does not decode as CP932: {e}")
        return
    if text.encode("cp932") != data:
        problems.add(where, "CP932 round trip changes the bytes")
    if re.search(r"(?<!\r)\n|\r(?!\n)", text):
        problems.add(where, "a line end that is not CR LF")
    if not data.endswith(b"\r\n"):
        problems.add(where, "file does not end with CR LF")


def is_double_byte(ch):
    try:
        return len(ch.encode("cp932")) == 2
    except UnicodeEncodeError:
        return False


# ---------------------------------------------------------------------------
# [SECTION] word list


def build_word_list(problems):
    where = WORD_SOURCE
    entries = []
    seen_words = {}
    for number, line in enumerate(read_source(os.path.join(CONTENT, WORD_SOURCE)).split("\n"), 1):
        if not line or line.startswith("#"):
            continue
        at = f"{where}:{number}"
        if line.count("{") != 1:
            problems.add(at, f"needs exactly one '{{': {line!r}")
            continue
        reading, word = line.split("{")
        if not reading or not all("\u3041" <= ch <= "\u3096" for ch in reading):
            problems.add(at, f"reading must be hiragana only: {reading!r}")
        if len(word) != 4 or not all(is_idiom_character(ch) for ch in word):
            problems.add(at, f"idiom must be four kanji: {word!r}")
        elif not all(is_double_byte(ch) for ch in word):
            problems.add(at, f"idiom has a character outside CP932 double-byte: {word!r}")
        if word in seen_words:
            problems.add(at, f"duplicate idiom {word} (first on line {seen_words[word]})")
        seen_words[word] = number
        entries.append((reading, word))
    if len(entries) < MIN_WORDS:
        problems.add(where, f"only {len(entries)} idioms, at least {MIN_WORDS} wanted")
    if len(entries) > MAX_WORDS:
        problems.add(where, f"{len(entries)} idioms, the program loads only {MAX_WORDS}")
    entries.sort(key=dictionary_order)
    return to_cp932_crlf([f"{r}{{{w}" for r, w in entries], where, problems), entries


def dictionary_order(entry):
    """Orders by reading as a dictionary does: が sorts with か, ぱ with は, before the idiom."""
    reading, word = entry
    plain = "".join(ch for ch in unicodedata.normalize("NFD", reading) if ch not in "\u3099\u309a")
    return (plain, reading, word)


def is_idiom_character(ch):
    return ch == "々" or unicodedata.name(ch, "").startswith("CJK UNIFIED IDEOGRAPH")


def check_word_list_bytes(data, expected, problems):
    """Reads the list back as the program does: lines up to the first empty one, split at the first '{' byte."""
    where = WORD_TARGET
    check_round_trip(data, where, problems)
    notes = []
    for line in data.split(b"\r\n"):
        if not line:
            break
        if len(line) >= LINE_PARSE_LIMIT:
            problems.add(where, f"line longer than the program parses: {line!r}")
        brace = line.find(b"{")
        if brace < 0:
            problems.add(where, f"line without '{{': {line!r}")
            continue
        note = line[brace + 1:]
        if len(note) != 8:
            problems.add(where, f"note is not 8 bytes: {note!r}")
        notes.append(note.decode("cp932", "replace"))
    if notes != [w for _, w in expected]:
        problems.add(where, f"read back {len(notes)} notes, not the {len(expected)} idioms written")


# ---------------------------------------------------------------------------
# [SECTION] grammar files

HEADER = re.compile(r"\[[^\[\]=*/_]+\]")
KEY = re.compile(r"[A-Za-z][A-Za-z0-9]*")


class Grammar:
    def __init__(self, where):
        self.where = where
        self.rules = {}  # header text "[name]" -> list of alternative lines
        self.order = []


def parse_grammar(lines, where, problems):
    """Parses decoded lines. Stricter than the loader: every rule is a header, its alternatives and one empty line."""
    grammar = Grammar(where)
    i = 0
    while i < len(lines) and not lines[i].startswith("["):
        i += 1  # lines before the first header are a comment the program never reads
    while i < len(lines):
        line = lines[i]
        at = f"{where}:{i + 1}"
        if line == "":
            i += 1
            continue
        if not line.startswith("["):
            problems.add(at, f"line belongs to no rule (missing header?): {line!r}")
            i += 1
            continue
        if not HEADER.fullmatch(line):
            problems.add(at, f"header must be exactly [name], nothing after ']': {line!r}")
        if line in grammar.rules:
            problems.add(at, f"header {line} appears twice; only the first is used")
        alternatives = []
        i += 1
        while i < len(lines) and lines[i] != "":
            if lines[i].startswith("["):
                problems.add(f"{where}:{i + 1}", f"alternative starts with '[' (it would be a header; write '_' before it): {lines[i]!r}")
            alternatives.append(lines[i])
            i += 1
        if not alternatives:
            problems.add(at, f"rule {line} has no alternatives")
        if line not in grammar.rules:
            grammar.rules[line] = alternatives
            grammar.order.append(line)
    if "[main]" not in grammar.rules:
        problems.add(where, "no rule [main]")
    return grammar


def check_alternative_counts(grammar, name, problems):
    """No text twice in one rule, however cut (repeated placeholders weight a choice on purpose);
    enough alternatives where a minimum is set."""
    for rule, alternatives in grammar.rules.items():
        seen = set()
        for alt in alternatives:
            if "[" not in alt and alt.replace("/", "") in seen:
                problems.add(f"{grammar.where} {rule}", f"{alt!r} is there twice")
            seen.add(alt.replace("/", ""))
    for (grammar_name, rule), minimum in MIN_RULE_ALTERNATIVES.items():
        count = len(grammar.rules.get(rule, []))
        if grammar_name == name and count < minimum:
            problems.add(f"{grammar.where} {rule}", f"only {count} alternatives, at least {minimum} wanted")


def tokens(text):
    """Splits an alternative into literal text and placeholders ('[...]'); a missing ']' yields None."""
    parts, i = [], 0
    while i < len(text):
        if text[i] == "[":
            end = text.find("]", i)
            if end < 0:
                return None
            parts.append(text[i:end + 1])
            i = end + 1
        else:
            end = text.find("[", i)
            end = len(text) if end < 0 else end
            parts.append(text[i:end])
            i = end
    return parts


def classify(placeholder):
    """('assign', key, rule) | ('read', key, None) | ('rule', None, rule)."""
    inner = placeholder[1:-1]
    if "=" in inner:
        key, rule = inner.split("=", 1)
        return ("assign", key, "[" + rule + "]")
    if inner.startswith("*"):
        return ("read", inner[1:], None)
    return ("rule", None, placeholder)


def check_grammar_syntax(grammar, problems):
    """Placeholders name existing rules, keys are plain, every key read is assigned somewhere, no cycles."""
    assigned = {}  # key -> set of rule names assigned to it
    for name in grammar.order:
        for alt in grammar.rules[name]:
            for part in tokens(alt) or []:
                if part.startswith("["):
                    kind, key, rule = classify(part)
                    if kind == "assign":
                        assigned.setdefault(key.lower(), set()).add(rule)
    for name in grammar.order:
        for alt in grammar.rules[name]:
            at = f"{grammar.where} {name} {alt!r}"
            parts = tokens(alt)
            if parts is None:
                problems.add(at, "'[' without ']'")
                continue
            for index, part in enumerate(parts):
                if not part.startswith("["):
                    check_literal(part, index == 0, at, problems)
                    continue
                kind, key, rule = classify(part)
                if kind in ("assign", "read") and not KEY.fullmatch(key):
                    problems.add(at, f"variable name should be plain letters and digits: {part}")
                if kind in ("assign", "rule") and not HEADER.fullmatch(rule):
                    problems.add(at, f"unsupported placeholder form: {part}")
                elif kind in ("assign", "rule") and rule not in grammar.rules:
                    problems.add(at, f"{part} names no rule")
                if kind == "read" and key.lower() not in assigned:
                    problems.add(at, f"{part} reads a variable that nothing assigns")
    check_acyclic(grammar, assigned, problems)
    return assigned


def check_literal(text, at_line_start, at, problems):
    if at_line_start and text.startswith("_"):
        text = text[1:]
    stray = sorted({ch for ch in text if ch in "]_"})
    narrow = sorted({ch for ch in text if ch not in "]_/" and not is_double_byte(ch)})
    if stray:
        problems.add(at, f"stray {''.join(stray)!r} in text")
    if narrow:
        problems.add(at, f"{''.join(narrow)!r}: not full-width; shown items are sized per byte")


def rule_references(grammar, assigned, name):
    refs = set()
    for alt in grammar.rules[name]:
        for part in tokens(alt) or []:
            if part.startswith("["):
                kind, key, rule = classify(part)
                if kind == "read":
                    refs |= assigned.get(key.lower(), set())
                elif rule in grammar.rules:
                    refs.add(rule)
    return refs


def check_acyclic(grammar, assigned, problems):
    state = {}

    def visit(name, path):
        if state.get(name) == "done":
            return
        if state.get(name) == "open":
            problems.add(grammar.where, "rules expand into themselves: " + " -> ".join(path + [name]))
            return
        state[name] = "open"
        for ref in sorted(rule_references(grammar, assigned, name)):
            visit(ref, path + [name])
        state[name] = "done"

    for name in grammar.order:
        visit(name, [])


# ---------------------------------------------------------------------------
# [SECTION] segment lengths, worked out for every possible expansion
#
# A rule's expansions are summarised by character counts: "whole" for those without '/',
# and for those with one, the first segment ("head") and the last one ("tail"); every segment
# closed in between is checked where it is closed. Counts are (low, high) ranges; joining parts
# adds ranges, which is exact for independent choices and on the safe side otherwise.


def join_range(a, b):
    return (a[0] + b[0], a[1] + b[1])


def hull(a, b):
    if a is None:
        return b
    if b is None:
        return a
    return (min(a[0], b[0]), max(a[1], b[1]))


class Shape:
    def __init__(self, whole=None, head=None, tail=None):
        self.whole, self.head, self.tail = whole, head, tail

    def merge(self, other):
        return Shape(hull(self.whole, other.whole), hull(self.head, other.head), hull(self.tail, other.tail))


def literal_shape(text, report):
    pieces = text.split("/")
    if len(pieces) == 1:
        return Shape(whole=(len(text), len(text)))
    for piece in pieces[1:-1]:
        report(len(piece), len(piece), f"segment {piece!r}")
    return Shape(head=(len(pieces[0]),) * 2, tail=(len(pieces[-1]),) * 2)


def sequence_shape(shapes, report, what):
    """Joins the shapes of consecutive parts, checking each segment that the join closes."""
    open_whole, open_head, open_tail = (0, 0), None, None
    for shape in shapes:
        new_whole, new_head, new_tail = None, None, None
        if open_whole is not None:
            if shape.whole is not None:
                new_whole = join_range(open_whole, shape.whole)
            if shape.head is not None:
                new_head = join_range(open_whole, shape.head)
                new_tail = shape.tail
        if open_tail is not None:
            if shape.whole is not None:
                new_head = hull(new_head, open_head)
                new_tail = hull(new_tail, join_range(open_tail, shape.whole))
            if shape.head is not None:
                closed = join_range(open_tail, shape.head)
                report(closed[0], closed[1], f"segment joined inside {what}")
                new_head = hull(new_head, open_head)
                new_tail = hull(new_tail, shape.tail)
        open_whole, open_head, open_tail = new_whole, new_head, new_tail
    return Shape(open_whole, open_head, open_tail)


def segment_shapes(grammar, assigned, limits, problems):
    shapes = {}
    low, high = limits

    def report_for(where):
        def report(a, b, what):
            if a < low or b > high:
                problems.add(where, f"{what}: {a} to {b} characters, wanted {low} to {high}")
        return report

    def shape_of(name):
        if name not in shapes:
            shapes[name] = None
            merged = None
            for alt in grammar.rules[name]:
                text = alt[1:] if alt.startswith("_") else alt
                report = report_for(f"{grammar.where} {name} {alt!r}")
                parts = []
                for part in tokens(text) or []:
                    if not part.startswith("["):
                        parts.append(literal_shape(part, report))
                        continue
                    kind, key, rule = classify(part)
                    if kind == "assign":
                        parts.append(Shape(whole=(0, 0)))
                    elif kind == "read":
                        read = None
                        for source in sorted(assigned.get(key.lower(), ())):
                            s = shape_of(source) if source in grammar.rules else None
                            read = s if read is None else (read.merge(s) if s else read)
                        parts.append(read or Shape(whole=(4, 4)))  # "NULL"
                    elif rule in grammar.rules and shape_of(rule) is not None:
                        parts.append(shape_of(rule))
                shape = sequence_shape(parts, report, name)
                merged = shape if merged is None else merged.merge(shape)
            shapes[name] = merged
        return shapes[name]

    if "[main]" in grammar.rules:
        main = shape_of("[main]")
        report = report_for(f"{grammar.where} [main]")
        if main.whole is not None:
            report(*main.whole, "a whole sentence without '/'")
        if main.head is not None:
            report(*main.head, "first segment of a sentence")
            report(*main.tail, "last segment of a sentence")


# ---------------------------------------------------------------------------
# [SECTION] simulated generation, following the program's left-to-right rewriting


class Generator:
    def __init__(self, grammar, rng):
        self.grammar, self.rng = grammar, rng
        self.variables = {}  # persists across sentences, like the settings file
        self.assigned_now = set()
        self.stale_reads = []
        self.used = set()

    def pick(self, name):
        alternatives = self.grammar.rules.get(name)
        if not alternatives:
            return ""
        index = self.rng.randrange(len(alternatives))
        self.used.add((name, index))
        return alternatives[index]

    def resolve(self, placeholder):
        kind, key, rule = classify(placeholder)
        if kind == "assign":
            self.variables[key.lower()] = self.expand(self.pick(rule))
            self.assigned_now.add(key.lower())
            return ""
        if kind == "read":
            if key.lower() not in self.assigned_now:
                self.stale_reads.append(placeholder)
            return self.variables.get(key.lower(), "NULL")
        return self.pick(rule)

    def expand(self, text):
        work = text[1:] if text.startswith("_") else text
        pos = 0
        while pos < len(work):
            if work[pos] != "[":
                pos += 1
                continue
            end = work.find("]", pos)
            if end < 0:
                break
            value = self.resolve(work[pos:end + 1])
            if value.startswith("_"):
                value = value[1:]
            work = work[:pos] + value + work[end + 1:]
        return work

    def sentence(self):
        self.assigned_now = set()
        return self.expand(self.pick("[main]"))


def simulate(grammar, limits, problems, rng, count):
    generator = Generator(grammar, rng)
    low, high = limits
    colours = os.path.basename(grammar.where) == COLOUR_GRAMMAR
    allowed_colour_words = {word: colour for colour, words in COLOUR_WORDS.items() for word in words}
    colours_seen = set()
    distinct = set()
    bad = 0
    for _ in range(count):
        text = generator.sentence()
        distinct.add(text)
        segments = text.split("/")
        faults = []
        if "NULL" in text or "[" in text or "]" in text or "_" in text:
            faults.append("unresolved placeholder")
        if generator.stale_reads:
            faults.append(f"reads {generator.stale_reads} before assigning")
            generator.stale_reads = []
        if len(segments) > SEGMENTS_LIMIT or len(text.encode("cp932")) > SENTENCE_BYTES_LIMIT:
            faults.append("sentence too long")
        for segment in segments:
            if not segment:
                faults.append("an empty segment")
            elif not low <= len(segment) <= high:
                faults.append(f"segment {segment!r} has {len(segment)} characters")
            if len(segment.encode("cp932")) > SEGMENT_BYTES_LIMIT:
                faults.append(f"segment {segment!r} too long in bytes")
            if colours and segment not in allowed_colour_words:
                faults.append(f"{segment!r} is not the name of one of the eight ink colours")
            colours_seen.add(allowed_colour_words.get(segment))
        if faults and bad < 10:
            problems.add(grammar.where, f"sample {text!r}: {'; '.join(faults)}")
        bad += bool(faults)
    if len(distinct) < VARIETY_MIN_DISTINCT:
        problems.add(grammar.where, f"only {len(distinct)} distinct sentences in {count}, at least {VARIETY_MIN_DISTINCT} wanted")
    if colours and not set(COLOUR_WORDS) <= colours_seen:
        problems.add(grammar.where, f"never names {sorted(set(COLOUR_WORDS) - colours_seen)}")
    for name in grammar.order:
        for index, alt in enumerate(grammar.rules[name]):
            if (name, index) not in generator.used:
                problems.add(grammar.where, f"{name} {alt!r} never came up in {count} sentences (unreachable?)")
    return len(distinct)


def check_colour_words(grammar, problems):
    """Every piece of text in the colour grammar, between placeholders and slashes, is a colour word."""
    allowed = {word for words in COLOUR_WORDS.values() for word in words}
    for name in grammar.order:
        for alt in grammar.rules[name]:
            text = alt[1:] if alt.startswith("_") else alt
            for part in tokens(text) or []:
                if part.startswith("["):
                    continue
                for piece in part.split("/"):
                    if piece and piece not in allowed:
                        problems.add(f"{grammar.where} {name}", f"{piece!r} is not the name of one of the eight ink colours")


def build_grammar(source_path, problems):
    where = os.path.relpath(source_path, ROOT)
    lines = read_source(source_path).split("\n")
    if lines and lines[-1] == "":
        lines.pop()  # the source's final newline; CR LF is added after every line
    for number, line in enumerate(lines, 1):
        if line != line.rstrip():
            problems.add(f"{where}:{number}", f"trailing blank: {line!r}")
    return to_cp932_crlf(lines, where, problems)


def check_grammar_bytes(data, target_name, rng, problems, samples):
    where = target_name
    check_round_trip(data, where, problems)
    if len(data) > GRAMMAR_BYTES_LIMIT:
        problems.add(where, f"{len(data)} bytes, more than the program holds")
    raw_lines = split_crlf_lines(data)
    if len(raw_lines) > GRAMMAR_LINES_LIMIT:
        problems.add(where, f"{len(raw_lines)} lines, more than the program indexes")
    lines = [line.decode("cp932", "replace") for line in raw_lines]
    before = len(problems.items)
    grammar = parse_grammar(lines, where, problems)
    check_alternative_counts(grammar, os.path.basename(target_name), problems)
    assigned = check_grammar_syntax(grammar, problems)
    syntax_sound = len(problems.items) == before
    limits = SEGMENT_CHARS_BY_TARGET.get(os.path.basename(target_name), DEFAULT_SEGMENT_CHARS)
    segment_shapes(grammar, assigned, limits, problems)
    if os.path.basename(target_name) == COLOUR_GRAMMAR:
        check_colour_words(grammar, problems)
    if syntax_sound:  # the simulation also shows any length fault found above by example
        distinct = simulate(grammar, limits, problems, rng, VARIETY_DRAWS)
        if samples:
            print(f"  {os.path.basename(target_name)}: {distinct} distinct sentences in {VARIETY_DRAWS}")
        shown = Generator(grammar, rng)
        for _ in range(samples):
            print(f"  {os.path.basename(target_name)}: {shown.sentence().replace('/', ' / ')}")


# ---------------------------------------------------------------------------
# [SECTION] help page


def check_help_page(problems):
    path = os.path.join(DATA, HELP_PAGE)
    if not os.path.exists(path):
        problems.add(HELP_PAGE, "missing")
        return
    with open(path, encoding="utf-8") as f:
        page = f.read()
    text = re.sub(r"<[^>]*>", "", page).replace("&nbsp;", " ").replace("&amp;", "&")
    for label in MENU_LABELS:
        if label not in text:
            problems.add(HELP_PAGE, f"menu label {label!r} is not on the page")
    for key in KEY_LABELS:
        if key not in text:
            problems.add(HELP_PAGE, f"key {key!r} is not on the page")
    if '<meta charset="utf-8">' not in page:
        problems.add(HELP_PAGE, 'needs <meta charset="utf-8">')
    if re.search(r"""(src|href)\s*=\s*["'](https?:)?//""", page) or "<script" in page:
        problems.add(HELP_PAGE, "must not load anything from outside or run scripts")


# ---------------------------------------------------------------------------
# [SECTION] main


def targets(problems):
    """(target path relative to data/, built bytes, checker) for every shipped content file."""
    words, entries = build_word_list(problems)
    built = [(WORD_TARGET, words, lambda data, rng, p, n: check_word_list_bytes(data, entries, p))]
    default_source = os.path.join(CONTENT, "mirabobun.dat.txt")
    grammar_sources = [(default_source, "mirabobun.dat"),
                       (default_source, os.path.join(SENTENCE_FOLDER, DEFAULT_GRAMMAR_COPY))]
    kiv_folder = os.path.join(CONTENT, "kiv")
    for name in sorted(os.listdir(kiv_folder)):
        if name.endswith(".kiv.txt"):
            grammar_sources.append((os.path.join(kiv_folder, name), os.path.join(SENTENCE_FOLDER, name[:-4])))
    for source, target in grammar_sources:
        data = build_grammar(source, problems)
        built.append((target, data, lambda data, rng, p, n, t=target: check_grammar_bytes(data, t, rng, p, n)))
    return built


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare with data/ instead of writing it")
    parser.add_argument("--samples", type=int, default=4, help="sample sentences to print per grammar")
    parser.add_argument("--seed", type=int, default=1, help="seed of the simulated generation")
    parser.add_argument("--grammar", help="check this grammar source only, as the file its name ends in")
    args = parser.parse_args()

    problems = Problems()
    rng = random.Random(args.seed)
    if args.grammar:
        target = os.path.basename(args.grammar).removesuffix(".txt")
        check_grammar_bytes(build_grammar(args.grammar, problems), target, rng, problems, 0)
        for item in problems.items:
            print("problem:", item, file=sys.stderr)
        return 1 if problems else 0
    built = targets(problems)
    for target, data, check in built:
        check(data, rng, problems, 0 if args.check else args.samples)
    check_help_page(problems)

    stale = []
    for target, data, _ in built:
        path = os.path.join(DATA, target)
        if args.check:
            current = open(path, "rb").read() if os.path.exists(path) else None
            if current != data:
                stale.append(target)
        elif not problems:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)

    for item in problems.items:
        print("problem:", item, file=sys.stderr)
    for target in stale:
        print(f"stale: data/{target} differs from its source; run tools/build_content.py", file=sys.stderr)
    if problems or stale:
        return 1
    words = len(built[0][1].split(b"\r\n")) - 1
    print(f"ok: {words} idioms, {len(built) - 1} grammars" + ("" if args.check else " written"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
