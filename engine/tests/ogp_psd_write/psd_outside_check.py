"""Reads a layered PSD with psd-tools and compares it with the expectations the test wrote beside it.

Usage: psd_outside_check.py FILE.psd EXPECTED.json. Exit 0 when everything matches, 1 with the differences
(or python's error when psd-tools cannot be imported).
"""
import json
import sys

from psd_tools import PSDImage


def flat_rgba(image):
    return [v for pixel in image.convert("RGBA").getdata() for v in pixel]


def describe(layer):
    entry = {"name": layer.name, "visible": layer.visible, "group": layer.is_group()}
    if layer.is_group():
        entry["children"] = [describe(child) for child in layer]
    else:
        entry["bbox"] = list(layer.bbox)
        entry["rgba"] = flat_rgba(layer.topil())
        entry["mask"] = list(layer.mask.topil().getdata()) if layer.has_mask() else None
    return entry


def main():
    psd = PSDImage.open(sys.argv[1])
    with open(sys.argv[2], encoding="utf-8") as f:
        expected = json.load(f)
    seen = {
        "size": [psd.width, psd.height],
        "layers": [describe(layer) for layer in psd],
        "composite": [v for pixel in psd.topil().convert("RGB").getdata() for v in pixel],
    }
    if seen != expected:
        print("expected:", json.dumps(expected, ensure_ascii=False))
        print("seen:    ", json.dumps(seen, ensure_ascii=False))
        sys.exit(1)


main()
