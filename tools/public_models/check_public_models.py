"""Runs each fitted public model once on a real photo (the astronaut of python3-skimage's samples, her face
at a known place) and checks a property of its answer that a wrong fit breaks: colour planes or value
ranges mixed up, outputs swapped, a network cut at the wrong layer. A model that fails its check is named
with what was measured, and the exit status is 1; a model that is not there is skipped (set-up has already
said why it was refused). A run that passes leaves a stamp of the models it checked (their fitting stamps)
and of these tools, so a second run with nothing changed only says so.

  /usr/bin/python3 tools/public_models/check_public_models.py --models DIR --onnxruntime DIR --work DIR

The graphs run on onnxruntime through a small program built once into --work (graph_runner.py)."""

import argparse
import hashlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import contracts  # noqa: E402
import graph_runner  # noqa: E402
import model_checks  # noqa: E402
from check_photo import Photo  # noqa: E402


def check_all(models, program, only=None):
    """(model id, what was measured, passed) for each fitted model present, in the contracts' order."""
    photo = Photo(models)
    results = []
    for model_id, contract in contracts.CONTRACTS.items():
        path = os.path.join(models, contract.relative_path)
        if (only and model_id not in only) or not os.path.isfile(path):
            continue
        measured, passed = run_check(model_checks.CHECKS[model_id], program, path, photo)
        results.append((model_id, measured, bool(passed)))
    results += check_companions(models, program, only, photo)
    return results


def run_check(check, program, path, photo):
    """(what was measured, passed) of `check` on the graph at `path`; a graph that cannot be run fails."""
    try:
        return check(lambda inputs: graph_runner.run(program, path, inputs), photo)
    except (graph_runner.RunnerError, KeyError, ValueError, IndexError) as error:
        return f"could not be run: {error}", False


# Files fitted beside a model's own: (model id, file beside its contract's, its check).
COMPANIONS = [("face_detection", "face_detection_pooled.onnx", model_checks.check_pooled_face_detection)]


def check_companions(models, program, only, photo):
    """(model id with the file's name, what was measured, passed) for each companion present."""
    results = []
    for model_id, name, check in COMPANIONS:
        path = os.path.join(models, os.path.dirname(contracts.CONTRACTS[model_id].relative_path), name)
        if (only and model_id not in only) or not os.path.isfile(path):
            continue
        measured, passed = run_check(check, program, path, photo)
        results.append((f"{model_id} ({name})", measured, bool(passed)))
    return results


def checked_stamp(models):
    """What a passing check stands for: the fitting stamps of the models and the checking tools' sources."""
    digest = hashlib.sha256()
    here = os.path.dirname(os.path.abspath(__file__))
    for path in sorted([os.path.join(here, name) for name in
                        ("check_public_models.py", "check_photo.py", "model_checks.py", "graph_runner.py")]
                       + [graph_runner.SOURCE]):
        with open(path, "rb") as f:
            digest.update(f.read())
    stamps = os.path.join(models, ".stamps")
    for name in sorted(os.listdir(stamps)) if os.path.isdir(stamps) else []:
        with open(os.path.join(stamps, name), "rb") as f:
            digest.update(name.encode() + b"\0" + f.read())
    return digest.hexdigest() + "\n"


def read_text(path):
    with open(path) as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--models", required=True)
    parser.add_argument("--onnxruntime", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--only", action="append", choices=sorted(contracts.CONTRACTS), help="check only these models")
    args = parser.parse_args()
    stamp_path, stamp = os.path.join(args.work, "checked"), checked_stamp(args.models)
    if not args.only and os.path.isfile(stamp_path) and read_text(stamp_path) == stamp:
        print("check_public_models: the fitted models were checked as they are")
        return 0
    try:
        program = graph_runner.build(args.onnxruntime, args.work)
    except graph_runner.RunnerError as error:
        print(f"check_public_models: {error}", file=sys.stderr)
        return 1
    failed = 0
    for model_id, measured, passed in check_all(args.models, program, args.only):
        print(f"check_public_models: {model_id} {'ok' if passed else 'WRONG'}: {measured}",
              file=sys.stdout if passed else sys.stderr)
        failed += not passed
    if failed:
        return 1
    if not args.only:
        with open(stamp_path, "w") as f:
            f.write(stamp)
    return 0


if __name__ == "__main__":
    sys.exit(main())
