#!/usr/bin/python3
"""Writes fontTables.ts, the width, kerning and ligature tables of the table measurer, from
free fonts drawn to the same metrics as the fonts Word documents use.

Needs: python3-fonttools, python3-brotli, fonts-crosextra-carlito, fonts-crosextra-caladea,
fonts-liberation2, fonts-croscore, fonts-wine, fonts-urw-base35 (Debian 12), and the web fonts of
the front end's own packages in web/node_modules (npm ci first).
Run from anywhere with Debian's python:  /usr/bin/python3 web/pagination/metrics/make-font-tables.py
With --check it rebuilds the tables in memory and fails when the committed file differs.
The output is committed; the tests never run this script.
"""
import difflib
import json
import math
import sys
import unicodedata
from pathlib import Path

from fontTools.ttLib import TTFont
from fontTools.varLib.instancer import instantiateVariableFont

HERE = Path(__file__).resolve().parent
OUTPUT = HERE / "fontTables.ts"

CARLITO = "/usr/share/fonts/truetype/crosextra/Carlito-{}.ttf"
CALADEA = "/usr/share/fonts/truetype/crosextra/Caladea-{}.ttf"
LIBERATION = "/usr/share/fonts/truetype/liberation2/Liberation{}-{}.ttf"
CROSCORE = "/usr/share/fonts/truetype/croscore/{}-{}.ttf"
WINE = "/usr/share/wine/fonts/{}.ttf"
URW = "/usr/share/fonts/opentype/urw-base35/{}-{}.otf"
NODE_MODULES = HERE.parent.parent / "node_modules"

STYLES = ["regular", "bold", "italic", "boldItalic"]
FILE_STYLES = {"regular": "Regular", "bold": "Bold", "italic": "Italic", "boldItalic": "BoldItalic"}
URW_STYLES = {"regular": "Roman", "bold": "Bold", "italic": "Italic", "boldItalic": "BoldItalic"}
WEB_STYLES = {"regular": (400, "normal"), "bold": (700, "normal"), "italic": (400, "italic"), "boldItalic": (700, "italic")}
# The script ranges a web font package splits each face into, in the order their widths fill the index.
WEB_SUBSETS = ["latin", "latin-ext", "vietnamese", "greek", "greek-ext", "cyrillic", "cyrillic-ext"]


def web_font(package, family, style, variable):
    """The files of one face of a web font package, Latin first, as (path, axis location) pairs:
    a variable face is taken at the style's weight, every other axis at its default."""
    weight, slant = WEB_STYLES[style]
    files = NODE_MODULES / package / "files"
    out = []
    for subset in WEB_SUBSETS:
        name = f"{family}-{subset}-wght-{slant}.woff2" if variable else f"{family}-{subset}-{weight}-{slant}.woff2"
        if (files / name).exists():
            out.append((str(files / name), {"wght": weight} if variable else None))
    if not out:
        raise FileNotFoundError(f"no files of {family} {style} in {files}: run npm ci in web/ first")
    return out


def web_fonts(package, family, variable):
    return {s: web_font(package, family, s, variable) for s in STYLES}

# Each Word font: its files per style, primary first; a later file fills only the positions
# the earlier ones have no glyph for.
FONTS = [
    ("Calibri", {s: [CARLITO.format(FILE_STYLES[s])] for s in STYLES}),
    ("Cambria", {s: [CALADEA.format(FILE_STYLES[s])] for s in STYLES}),
    ("Arial", {s: [LIBERATION.format("Sans", FILE_STYLES[s]), CROSCORE.format("Arimo", FILE_STYLES[s])] for s in STYLES}),
    ("Times New Roman", {s: [LIBERATION.format("Serif", FILE_STYLES[s]), CROSCORE.format("Tinos", FILE_STYLES[s])] for s in STYLES}),
    ("Courier New", {s: [LIBERATION.format("Mono", FILE_STYLES[s])] for s in STYLES}),
    ("Tahoma", {"regular": [WINE.format("tahoma")], "bold": [WINE.format("tahomabd")]}),
    # Gelasio and URW's P052 are drawn to the advance widths of Georgia and Palatino.
    ("Georgia", web_fonts("@fontsource/gelasio", "gelasio", variable=False)),
    ("Palatino Linotype", {s: [URW.format("P052", URW_STYLES[s])] for s in STYLES}),
    # The fonts the front end carries, as their packages give them to the page.
    ("EB Garamond", web_fonts("@fontsource-variable/eb-garamond", "eb-garamond", variable=True)),
    ("Lora", web_fonts("@fontsource-variable/lora", "lora", variable=True)),
    ("Source Serif 4", web_fonts("@fontsource-variable/source-serif-4", "source-serif-4", variable=True)),
    ("Inter", web_fonts("@fontsource-variable/inter", "inter", variable=True)),
    ("Libre Baskerville", web_fonts("@fontsource/libre-baskerville", "libre-baskerville", variable=False)),
]

INDEX_RANGES = [(0x20, 0x7E), (0xA0, 0x2FF), (0x370, 0x4FF), (0x1E00, 0x1EFF), (0x2000, 0x22FF)]
SECOND_RANGES = [(0x590, 0x5FF), (0x660, 0x669), (0x6F0, 0x6F9), (0x964, 0x96F), (0xE00, 0xE7F), (0x2500, 0x27BF)]
CHARACTER_INDEX = [c for a, b in INDEX_RANGES for c in range(a, b + 1)]
SECOND_INDEX = [c for a, b in SECOND_RANGES for c in range(a, b + 1)]
# The printable characters of Windows code page 1252, the characters kerning classes are listed for.
CP1252_EXTRA = [0x152, 0x153, 0x160, 0x161, 0x178, 0x17D, 0x17E, 0x192, 0x2C6, 0x2DC, 0x2013, 0x2014, 0x2018,
                0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203A,
                0x20AC, 0x2122]
KERNING_CHARACTERS = sorted([c for c in range(0x20, 0x7F)] + [c for c in range(0xA0, 0x100) if c != 0xAD] + CP1252_EXTRA)

DIGITS = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+/"

LIGATURE_FEATURES = [("standard", "liga"), ("contextual", "clig"), ("historical", "hlig"), ("discretional", "dlig")]

FALLBACK_FACES = [
    ("Arial", "regular"), ("Arial", "bold"), ("Arial", "italic"), ("Arial", "boldItalic"),
    ("Times New Roman", "regular"), ("Times New Roman", "bold"), ("Times New Roman", "italic"), ("Times New Roman", "boldItalic"),
    ("Calibri", "regular"), ("Tahoma", "regular"), ("Calibri", "bold"), ("Tahoma", "bold"),
    ("Calibri", "italic"), ("Calibri", "boldItalic"),
    ("Cambria", "regular"), ("Cambria", "bold"), ("Cambria", "italic"), ("Cambria", "boldItalic"),
]

DRAWING_FACES = [
    ("Mangal", 1241, 438), ("Tahoma", 1000, 207), ("MS Gothic", 1008, 289), ("Segoe UI Symbol", 1079, 251),
    ("Arial", 905, 212), ("Cambria Math", 950, 222), ("Apple Color Emoji", 1000, 313), ("Times New Roman", 891, 216),
    ("Angsana New", 941, 410), ("MS Mincho", 1008, 289), ("Angsana New", 964, 421), ("Courier New", 833, 300),
    ("Angsana New", 941, 399), ("Angsana New", 993, 421),
]

# Line metrics of the Word font itself where its stand-in draws the same widths but lines of
# another height (Caladea's Windows ascent is 1050, Cambria's 1946/2048 em): line height and
# descent in thousandths of an em.
# Gelasio's lines are far taller than Georgia's (Windows ascent and descent 2600 and 800 of 2048
# against Georgia's 1878 and 449). P052's Windows ascent and descent are its glyphs' bounding box
# (1109 and 283 of 1000 em, with no line gap), not Palatino Linotype's lines (2100 and 612 of 2048).
OWN_LINE_METRICS = {"Cambria": ((1946 + 455) * 1000 / 2048, 455 * 1000 / 2048),
                    "Georgia": ((1878 + 449) * 1000 / 2048, 449 * 1000 / 2048),
                    "Palatino Linotype": ((2100 + 612) * 1000 / 2048, 612 * 1000 / 2048)}

# Word's East Asian fonts: local names, line height and descent where they are known (thousandths
# of an em), monospacing and the Latin font Word draws their Latin text in. A font without line
# metrics of its own takes its family's and is reported as not in the tables.
EAST_ASIAN = [
    ("MS Mincho", ["ＭＳ 明朝", "MS 明朝"], (1297, 289), True, "Times New Roman"),
    ("MS Gothic", ["ＭＳ ゴシック", "MS ゴシック"], (1008 + 289, 289), True, "Arial"),
    ("MS PMincho", ["ＭＳ Ｐ明朝", "MS P明朝"], None, False, "Times New Roman"),
    ("MS PGothic", ["ＭＳ Ｐゴシック", "MS Pゴシック"], None, False, "Arial"),
    ("Yu Mincho", ["游明朝", "游明朝 Light", "Yu Mincho Light", "游明朝 Demibold", "Yu Mincho Demibold"], (1433, 387), False, "Times New Roman"),
    ("Yu Gothic", ["游ゴシック", "游ゴシック Light", "Yu Gothic Light", "游ゴシック Medium", "Yu Gothic Medium"], None, False, "Arial"),
    ("Meiryo", ["メイリオ"], (1950, 665), False, "Arial"),
    ("SimSun", ["宋体"], None, True, "Times New Roman"),
    ("NSimSun", ["新宋体"], None, True, "Times New Roman"),
    ("SimHei", ["黑体"], None, True, "Arial"),
    ("KaiTi", ["楷体", "楷体_GB2312", "KaiTi_GB2312"], None, True, "Times New Roman"),
    ("FangSong", ["仿宋", "仿宋_GB2312", "FangSong_GB2312"], None, True, "Times New Roman"),
    ("Microsoft YaHei", ["微软雅黑", "Microsoft YaHei UI"], (1714.3, 460), False, "Arial"),
    ("DengXian", ["等线", "等线 Light", "DengXian Light"], None, False, "Arial"),
    ("PMingLiU", ["新細明體"], None, False, "Times New Roman"),
    ("MingLiU", ["細明體"], None, True, "Times New Roman"),
    ("Microsoft JhengHei", ["微軟正黑體", "Microsoft JhengHei UI"], None, False, "Arial"),
    ("Malgun Gothic", ["맑은 고딕"], None, False, "Arial"),
    ("Batang", ["바탕"], None, False, "Times New Roman"),
    ("Gulim", ["굴림"], None, False, "Arial"),
    ("Dotum", ["돋움"], None, False, "Arial"),
]
# The family whose line metrics a font without its own stands in with.
FAMILY_LINE_METRICS = {"Times New Roman": "MS Mincho", "Arial": "MS Gothic"}

AVERAGE_WIDTHS = {
    "Calibri": [521, 536.1, 521, 536.6],
    "Arial": [441.4, 478.5, 441.4, 478.5],
    "Cambria": [615.2, 599.6, 542.5, 585],
    "Tahoma": [444.3, 505.9, 444.3, 505.9],
    "Times New Roman": [400.9, 426.8, 401.9, 412.1],
    **{name: [500, 500, 500, 500] for name in ["MS Mincho", "MS Gothic", "SimSun", "NSimSun", "SimHei", "KaiTi",
                                              "FangSong", "PMingLiU", "MingLiU", "Batang", "Gulim", "Dotum"]},
}


USE_TYPO_METRICS = 1 << 7
# The web fonts ask for their lines to be set by their typographic metrics (their Windows ones
# only keep marks from being clipped), as the engine sets any font file that asks so.
WEB_FONT_FAMILIES = {"EB Garamond", "Lora", "Source Serif 4", "Inter", "Libre Baskerville"}


def line_metrics(face, family):
    """Line height and descent in thousandths of an em: the typographic metrics of a web font
    that asks for them, else the Windows ascent and descent with the external leading."""
    os2, hhea = face.font["OS/2"], face.font["hhea"]
    if family in WEB_FONT_FAMILIES and os2.fsSelection & USE_TYPO_METRICS:
        height = os2.sTypoAscender - os2.sTypoDescender + os2.sTypoLineGap
        return height * 1000 / face.upem, -os2.sTypoDescender * 1000 / face.upem
    win = os2.usWinAscent + os2.usWinDescent
    gap = max(0, hhea.lineGap - (win - (hhea.ascent - hhea.descent)))
    return (win + gap) * 1000 / face.upem, os2.usWinDescent * 1000 / face.upem


def thousandths(units, upem, factor=1000):
    return math.floor(units * factor / upem + 0.5)


def digits(value, count):
    out = ""
    for _ in range(count):
        out = DIGITS[value % 64] + out
        value //= 64
    if value:
        raise ValueError(f"{value} does not fit in {count} digits")
    return out


def compress(tokens):
    """Joins tokens, writing a run of equal tokens as the token, "*" and the count of repeats."""
    out = []
    i = 0
    while i < len(tokens):
        token = tokens[i]
        run = 1
        while i + run < len(tokens) and tokens[i + run] == token and run <= 4095:
            run += 1
        repeats = run - 1
        if repeats and len("*") + 2 < len(token) * repeats:
            out.append(token + "*" + digits(repeats, 2))
        else:
            out.append(token * run)
        i += run
    return "".join(out)


class Face:
    def __init__(self, source):
        self.path, location = source if isinstance(source, tuple) else (source, None)
        self.font = TTFont(self.path)
        if location is not None:
            pinned = {axis.axisTag: axis.defaultValue for axis in self.font["fvar"].axes}
            self.font = instantiateVariableFont(self.font, {**pinned, **location})
        self.upem = self.font["head"].unitsPerEm
        self.cmap = self.font.getBestCmap()
        self.metrics = self.font["hmtx"].metrics
        self.glyph_order = self.font.getGlyphOrder()

    def advance(self, glyph):
        return self.metrics[glyph][0]

    def lookups(self, table, tags):
        """Lookups of the features with these tags for the default language of DFLT and latn."""
        if table not in self.font:
            return []
        data = self.font[table].table
        indices = set()
        for record in data.ScriptList.ScriptRecord:
            if record.ScriptTag not in ("DFLT", "latn") or not record.Script.DefaultLangSys:
                continue
            for feature_index in record.Script.DefaultLangSys.FeatureIndex:
                feature = data.FeatureList.FeatureRecord[feature_index]
                if feature.FeatureTag in tags:
                    indices.update(feature.Feature.LookupListIndex)
        return [data.LookupList.Lookup[i] for i in sorted(indices)]


def subtables(lookup, extension_type):
    for sub in lookup.SubTable:
        yield sub.ExtSubTable if lookup.LookupType == extension_type else sub


def pair_value(sub, left, right):
    """The x-advance adjustment of one pair positioning subtable, or None when it does not apply."""
    if left not in sub.Coverage.glyphs:
        return None
    if sub.Format == 1:
        pair_set = sub.PairSet[sub.Coverage.glyphs.index(left)]
        for record in pair_set.PairValueRecord:
            if record.SecondGlyph == right:
                return getattr(record.Value1, "XAdvance", 0) or 0 if record.Value1 else 0
        return None
    class1 = sub.ClassDef1.classDefs.get(left, 0)
    class2 = sub.ClassDef2.classDefs.get(right, 0)
    record = sub.Class1Record[class1].Class2Record[class2]
    return (getattr(record.Value1, "XAdvance", 0) or 0) if record.Value1 else 0


def gpos_kerning(face, glyphs):
    """Kerning in font units between every pair of the given glyphs, by lookup order."""
    lookups = face.lookups("GPOS", {"kern"})
    values = {}
    for lookup in lookups:
        pair_subtables = [s for s in subtables(lookup, 9) if hasattr(s, "PairSet") or hasattr(s, "Class1Record")]
        for left in glyphs:
            covering = [s for s in pair_subtables if left in s.Coverage.glyphs]
            if not covering:
                continue
            for right in glyphs:
                for sub in covering:
                    value = pair_value(sub, left, right)
                    if value is not None:
                        if value:
                            values[(left, right)] = values.get((left, right), 0) + value
                        break
    return values


def ligature_lists(face):
    """Per setting, the ligatures of its feature lookups as (component glyphs, ligature glyph)."""
    by_feature = {}
    for setting, tag in LIGATURE_FEATURES:
        found = []
        for lookup in face.lookups("GSUB", {tag}):
            for sub in subtables(lookup, 7):
                if not hasattr(sub, "ligatures"):
                    continue
                for first in sorted(sub.ligatures, key=face.font.getGlyphID):
                    for lig in sub.ligatures[first]:
                        found.append(((first, *lig.Component), lig.LigGlyph))
        by_feature[setting] = found
    return by_feature


def combined_settings():
    """Every setting Word offers, each the union of its parts, in a fixed order."""
    names = [name for name, _ in LIGATURE_FEATURES]
    out = []
    for mask in range(1, 16):
        parts = [names[i] for i in range(4) if mask & (1 << i)]
        label = "all" if len(parts) == 4 else parts[0] + "".join(p[0].upper() + p[1:] for p in parts[1:])
        out.append((label, parts))
    return out


def index_widths(faces):
    """Widths in thousandths per index position, the first face with a glyph giving it."""
    widths = []
    sources = []
    for cp in CHARACTER_INDEX:
        width = None
        source = None
        for face in faces:
            glyph = face.cmap.get(cp)
            if glyph is not None:
                width = thousandths(face.advance(glyph), face.upem)
                source = face
                break
        widths.append(width)
        sources.append(source)
    return widths, sources


def differing_positions(faces):
    """Index positions where the later faces have a glyph of another width than the first."""
    first, *rest = faces
    out = []
    for cp in CHARACTER_INDEX:
        glyph = first.cmap.get(cp)
        if glyph is None:
            continue
        for face in rest:
            other = face.cmap.get(cp)
            if other is not None and thousandths(face.advance(other), face.upem) != thousandths(first.advance(glyph), first.upem):
                out.append(cp)
                break
    return out


def encode_widths(widths):
    position = {cp: i for i, cp in enumerate(CHARACTER_INDEX)}
    tokens = []
    for i, (cp, width) in enumerate(zip(CHARACTER_INDEX, widths)):
        if width is None:
            tokens.append("!")
            continue
        base = ord(unicodedata.normalize("NFD", chr(cp))[0])
        base_at = position.get(base)
        if base != cp and base_at is not None and base_at < i and widths[base_at] == width:
            tokens.append("=")
        else:
            tokens.append(digits(width, 2))
    return compress(tokens)


def encode_second_ranges(face):
    widths = []
    for cp in SECOND_INDEX:
        glyph = face.cmap.get(cp)
        widths.append("!" if glyph is None else digits(thousandths(face.advance(glyph), face.upem, 10000), 3))
    return {"widths": compress(widths), "fonts": compress(["-"] * len(SECOND_INDEX))}


def kerning_table(face):
    reverse = {}
    for cp, glyph in sorted(face.cmap.items()):
        reverse.setdefault(glyph, chr(cp))
    # A face split by script ranges may lack some of the characters: list only those it has, so
    # that kerning beside the others is reported rather than taken as none.
    listed = KERNING_CHARACTERS
    if any(cp not in face.cmap for cp in KERNING_CHARACTERS) and face.path.endswith(".woff2"):
        listed = [cp for cp in KERNING_CHARACTERS if cp in face.cmap]
    char_glyphs = [face.cmap.get(cp, ".notdef") for cp in listed]
    settings = ligature_lists(face)
    lig_text = {}
    for entries in settings.values():
        for components, glyph in entries:
            if all(c in reverse for c in components):
                lig_text.setdefault(glyph, "".join(reverse[c] for c in components))
    lig_glyphs = list(lig_text)
    items = char_glyphs + lig_glyphs
    distinct = list(dict.fromkeys(items))
    kern = gpos_kerning(face, distinct)
    value = lambda l, r: thousandths(kern.get((l, r), 0), face.upem)
    rows = [tuple(value(l, r) for r in distinct) for l in items]
    cols = [tuple(value(l, r) for l in distinct) for r in items]
    left_classes = {row: i for i, row in enumerate(dict.fromkeys(rows))}
    right_classes = {col: i for i, col in enumerate(dict.fromkeys(cols))}
    left = [left_classes[row] for row in rows]
    right = [right_classes[col] for col in cols]
    pairs = {}
    for li, l in enumerate(items):
        for ri, r in enumerate(items):
            v = value(l, r)
            if v:
                pairs[(left[li], right[ri])] = v
    n = len(char_glyphs)
    table = {
        "first": "".join(digits(c, 2) for c in left[:n]),
        "second": "".join(digits(c, 2) for c in right[:n]),
        "pairs": "".join(digits(l, 2) + digits(r, 2) + digits(v + 2048, 2) for (l, r), v in sorted(pairs.items())),
        "glyphs": [[lig_text[glyph], thousandths(face.advance(glyph), face.upem), left[n + i], right[n + i]]
                   for i, glyph in enumerate(lig_glyphs)],
        "ligatures": {},
    }
    if listed is not KERNING_CHARACTERS:
        table["characters"] = "".join(chr(cp) for cp in listed)
    for label, parts in combined_settings():
        seen = {}
        for part in parts:
            for components, glyph in settings[part]:
                if all(c in reverse for c in components):
                    text = "".join(reverse[c] for c in components)
                    seen.setdefault(text, [text, [lig_glyphs.index(glyph)]])
        table["ligatures"][label] = list(seen.values())
    return table


def compact(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


def layout(tables):
    """The tables with one record per line, so that a regenerated file diffs by font."""
    lines = []
    for key, value in tables.items():
        if isinstance(value, list) and value:
            inner = ",\n".join("  " + compact(v) for v in value)
            lines.append(f" {compact(key)}: [\n{inner}\n ]")
        elif isinstance(value, dict) and value:
            inner = ",\n".join(f"  {compact(k)}: {compact(v)}" for k, v in value.items())
            lines.append(f" {compact(key)}: {{\n{inner}\n }}")
        else:
            lines.append(f" {compact(key)}: {compact(value)}")
    return "{\n" + ",\n".join(lines) + "\n}"


def build():
    widths = []
    second = {}
    kerning = {}
    notes = []
    for name, styles in FONTS:
        record = {"name": name}
        for style, paths in styles.items():
            faces = [Face(p) for p in paths]
            primary = faces[0]
            if "lineHeight" not in record and name in OWN_LINE_METRICS:
                record["lineHeight"], record["descent"] = OWN_LINE_METRICS[name]
            if "lineHeight" not in record:
                record["lineHeight"], record["descent"] = line_metrics(primary, name)
            values, sources = index_widths(faces)
            record[style] = encode_widths(values)
            if len(faces) > 1:
                filled = sum(1 for s in sources if s is not None and s is not primary)
                differing = " ".join(f"U+{cp:04X}" for cp in differing_positions(faces))
                notes.append(f"{name} {style}: {filled} positions from {Path(faces[1].path).stem}; "
                             f"where both have a glyph they differ at: {differing or 'none'}")
            second.setdefault(name, {})[style] = encode_second_ranges(primary)
            kerning.setdefault(name, {})[style] = kerning_table(primary)
        widths.append(record)
    east_asian = []
    metrics = {name: m for name, _, m, _, _ in EAST_ASIAN if m}
    for name, local, own, mono, latin in EAST_ASIAN:
        line_height, descent = own or metrics[FAMILY_LINE_METRICS[latin]]
        entry = {"name": name, "localNames": local, "lineHeight": line_height, "descent": descent,
                 "monospaced": mono, "latin": latin}
        if not own:
            entry["metricsKnown"] = False
        east_asian.append(entry)
    tables = {
        "widths": widths,
        "fallbackFaces": [{"font": f, "style": s} for f, s in FALLBACK_FACES],
        "secondRanges": second,
        "drawingFaces": [{"font": f, "ascent": a, "descent": d} for f, a, d in DRAWING_FACES],
        "kerning": kerning,
        "arabic": {},
        "eastAsian": east_asian,
        "averageWidths": AVERAGE_WIDTHS,
        "cloudFonts": [],
    }
    text = ("// Generated by make-font-tables.py from the free fonts it names; do not edit by hand.\n"
            "import type { FontTables } from './tables';\n\n"
            "export const FONT_TABLES: FontTables = "
            + layout(tables) + ";\n")
    return text, notes


def main():
    text, notes = build()
    for note in notes:
        print(note, file=sys.stderr)
    if "--check" in sys.argv[1:]:
        current = OUTPUT.read_text(encoding="utf-8") if OUTPUT.exists() else ""
        if current != text:
            sys.stdout.writelines(difflib.unified_diff(current.splitlines(True), text.splitlines(True),
                                                       "fontTables.ts (committed)", "fontTables.ts (rebuilt)", n=1))
            sys.exit(1)
        print("fontTables.ts is up to date.")
        return
    OUTPUT.write_text(text, encoding="utf-8")
    print(f"Wrote {OUTPUT}")


if __name__ == "__main__":
    main()
