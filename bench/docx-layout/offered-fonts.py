#!/usr/bin/python3
"""Writes the fonts the app offers beyond Word's own as TrueType files LibreOffice can lay text out
in: the web fonts of the front end's packages (variable ones taken at the weights the export
writes) and Gelasio, which fontconfig gives LibreOffice for Georgia. Palatino Linotype needs no
file: fontconfig gives it URW's P052 of fonts-urw-base35.

Needs python3-fonttools and python3-brotli; run with Debian's python:
  /usr/bin/python3 bench/docx-layout/offered-fonts.py OUTPUT_DIR
"""
import sys
from pathlib import Path

from fontTools.ttLib import TTFont
from fontTools.varLib.instancer import instantiateVariableFont

NODE_MODULES = Path(__file__).resolve().parents[2] / "web" / "node_modules"
STYLES = {"Regular": (400, "normal"), "Bold": (700, "normal"), "Italic": (400, "italic"), "Bold Italic": (700, "italic")}
# Family, package, file prefix, variable
FAMILIES = [
    ("Gelasio", "@fontsource/gelasio", "gelasio", False),
    ("EB Garamond", "@fontsource-variable/eb-garamond", "eb-garamond", True),
    ("Lora", "@fontsource-variable/lora", "lora", True),
    ("Source Serif 4", "@fontsource-variable/source-serif-4", "source-serif-4", True),
    ("Inter", "@fontsource-variable/inter", "inter", True),
    ("Libre Baskerville", "@fontsource/libre-baskerville", "libre-baskerville", False),
]


def face(package, prefix, variable, weight, slant):
    files = NODE_MODULES / package / "files"
    name = f"{prefix}-latin-wght-{slant}.woff2" if variable else f"{prefix}-latin-{weight}-{slant}.woff2"
    font = TTFont(files / name)
    if variable:
        pinned = {axis.axisTag: axis.defaultValue for axis in font["fvar"].axes}
        font = instantiateVariableFont(font, {**pinned, "wght": weight})
    return font


def name_face(font, family, style, weight):
    """Family and style names, weight and style bits as a static face of the family has them."""
    bold, italic = style.startswith("Bold"), style.endswith("Italic")
    table = font["name"]
    for name_id in (16, 17, 21, 22, 25):
        table.removeNames(nameID=name_id)
    postscript = f"{family.replace(' ', '')}-{style.replace(' ', '')}"
    for name_id, value in ((1, family), (2, style), (3, postscript), (4, f"{family} {style}"), (6, postscript)):
        table.setName(value, name_id, 3, 1, 0x409)
        table.setName(value, name_id, 1, 0, 0)
    os2 = font["OS/2"]
    os2.usWeightClass = weight
    os2.fsSelection = (os2.fsSelection & ~0b1100001) | (0x20 if bold else 0) | (0x01 if italic else 0) | (0x40 if not (bold or italic) else 0)
    font["head"].macStyle = (1 if bold else 0) | (2 if italic else 0)
    if "STAT" in font:
        del font["STAT"]


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for family, package, prefix, variable in FAMILIES:
        for style, (weight, slant) in STYLES.items():
            font = face(package, prefix, variable, weight, slant)
            name_face(font, family, style, weight)
            font.flavor = None
            font.save(out / f"{prefix}-{style.replace(' ', '').lower()}.ttf")
    print(f"Wrote the offered fonts to {out}")


if __name__ == "__main__":
    main()
