"""Writes the flaw detection graph with the second weakest direction picked by a TopK over the eight
directions, as it was fitted before the elementwise form: the reference the engine's public model tests
hold the fitted graph's logits to. Writes nothing (and says so) when the face mesh package is missing.

    write_flaw_detection_reference.py --packages .deps/public_packages --out reference.onnx
"""

import argparse
import os
import sys
import tarfile
import tempfile

import numpy as np
import onnx

import fit_flaw_detection
import fit_public_models


def second_by_topk(g, planes, darkest):
    stacked = g.op("Concat", list(planes), axis=1)
    values, _ = g.ops("TopK", [stacked, g.const([2], np.int64)], 2, axis=1, largest=0 if darkest else 1)
    return g.op("Slice", [values, g.const([1], np.int64), g.const([2], np.int64), g.const([1], np.int64)])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--packages", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    tarball, members, _ = fit_public_models.FITS["flaw_detection"]
    tarball_path = os.path.join(args.packages, tarball)
    if not os.path.isfile(tarball_path):
        print(f"write_flaw_detection_reference: {tarball} is missing, no reference written", file=sys.stderr)
        return 0
    fit_flaw_detection.second = second_by_topk
    with tempfile.TemporaryDirectory() as work:
        with tarfile.open(tarball_path) as archive:
            for member in members:
                archive.extract(member, work)
        model = fit_flaw_detection.fit(*[os.path.join(work, m) for m in members if m.endswith((".json", ".onnx"))])
    onnx.checker.check_model(model)
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    onnx.save(model, args.out + ".part")
    os.replace(args.out + ".part", args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
