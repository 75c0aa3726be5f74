"""The fitting driver's own cases: a model that meets its contract is written with its stamp and not
fitted again (nor the files written beside it, while they are there), one that does not is refused while the
others go on, and a missing or broken package is refused with a message naming it."""

import io
import os
import sys
import tarfile
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

import numpy as np
from onnx import TensorProto, helper

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import contracts  # noqa: E402
import fit_fbbr  # noqa: E402
import fit_public_models  # noqa: E402
from graph_parts import Graph  # noqa: E402


def recogniser(width):
    """A graph of the recogniser's input whose output has `width` values a face."""
    g = Graph()
    flat = g.op("Flatten", ["input.1"])
    g.op("MatMul", [flat, g.const(np.ones((3 * 112 * 112, width)))], "embedding")
    return g.model("fake", [helper.make_tensor_value_info("input.1", TensorProto.FLOAT, ["n", 3, 112, 112])],
                   [helper.make_tensor_value_info("embedding", TensorProto.FLOAT, ["n", width])], "")


def two_input_graph(inputs):
    """A graph adding its inputs [(name, shape, element type)], with a [1,3,512,512] output."""
    g = Graph()
    g.op("Add", [g.op("Cast", [name], to=TensorProto.FLOAT) for name, _, _ in inputs], "out")
    return g.model("fake", [helper.make_tensor_value_info(n, t, s) for n, s, t in inputs],
                   [helper.make_tensor_value_info("out", TensorProto.FLOAT, [1, 3, 512, 512])], "")
def tagger(names):
    """A graph of three int64 token inputs named `names` with 9 label scores a token."""
    g = Graph()
    scores = g.op("Cast", [g.op("Unsqueeze", [names[0], g.const([2], np.int64)])], to=TensorProto.FLOAT)
    g.op("Mul", [scores, g.const(np.ones((1, 1, 9)))], "logits")
    inputs = [helper.make_tensor_value_info(n, TensorProto.INT64, [1, "n"]) for n in names]
    return g.model("fake", inputs, [helper.make_tensor_value_info("logits", TensorProto.FLOAT, [1, "n", 9])], "")


def write_tarball(folder, name, members):
    with tarfile.open(os.path.join(folder, name), "w:gz") as archive:
        for member, data in members.items():
            info = tarfile.TarInfo(member)
            info.size = len(data)
            archive.addfile(info, io.BytesIO(data))


class FitPublicModelsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.packages = os.path.join(self.folder.name, "packages")
        self.out = os.path.join(self.folder.name, "out")
        os.makedirs(self.packages)
        self.fits = 0
        self.saved = dict(fit_public_models.FITS)

    def tearDown(self):
        fit_public_models.FITS.clear()
        fit_public_models.FITS.update(self.saved)
        self.folder.cleanup()

    def use(self, model_id, width, tarball="pkg.tgz"):
        def fit(path):
            self.fits += 1
            with open(path, encoding="utf-8") as f:
                self.assertEqual(f.read(), "weights")
            return recogniser(width)
        fit_public_models.FITS[model_id] = (tarball, ["package/model.json"], fit)

    def run_driver(self, model_ids):
        err = io.StringIO()
        with redirect_stdout(io.StringIO()), redirect_stderr(err):
            refused = [r for r in (fit_public_models.fit_one(m, self.packages, self.out, "tools") for m in model_ids) if r]
        return refused, err.getvalue()

    def target(self, model_id):
        return os.path.join(self.out, contracts.CONTRACTS[model_id].relative_path)

    def test_a_fitting_model_is_written_once_and_refitted_when_its_package_changes(self):
        write_tarball(self.packages, "pkg.tgz", {"package/model.json": b"weights"})
        self.use("face_recognition", 512)
        cases = [("first run fits", 1), ("same package: stamp holds", 1)]
        for what, fits in cases:
            refused, _ = self.run_driver(["face_recognition"])
            self.assertEqual(refused, [], what)
            self.assertEqual(self.fits, fits, what)
        self.assertTrue(os.path.isfile(self.target("face_recognition")))
        write_tarball(self.packages, "pkg.tgz", {"package/model.json": b"weights", "package/other": b"x"})
        self.run_driver(["face_recognition"])
        self.assertEqual(self.fits, 2, "a changed tarball is fitted again")

    def test_a_model_off_its_contract_is_refused_and_the_others_go_on(self):
        write_tarball(self.packages, "pkg.tgz", {"package/model.json": b"weights"})
        self.use("face_detection", 512)  # a recogniser's shapes where a detector's are wanted
        self.use("face_recognition", 512)
        refused, _ = self.run_driver(["face_detection", "face_recognition"])
        self.assertEqual(len(refused), 1)
        self.assertIn("face_detection: the fitted model does not meet its contract", refused[0])
        self.assertFalse(os.path.exists(self.target("face_detection")))
        self.assertTrue(os.path.isfile(self.target("face_recognition")))

    def test_short_embeddings_missing_packages_and_broken_fits_are_refused_with_their_reason(self):
        write_tarball(self.packages, "pkg.tgz", {"package/model.json": b"weights"})
        cases = [
            ("short embedding", "pkg.tgz", lambda p: recogniser(256), "does not meet its contract"),
            ("missing package", "absent.tgz", lambda p: recogniser(512), "absent.tgz is missing"),
            ("broken fit", "pkg.tgz", lambda p: 1 / 0, "fitting pkg.tgz failed: division by zero"),
        ]
        for what, tarball, fit, reason in cases:
            fit_public_models.FITS["face_recognition"] = (tarball, ["package/model.json"], fit)
            refused, _ = self.run_driver(["face_recognition"])
            self.assertEqual(len(refused), 1, what)
            self.assertIn(reason, refused[0], what)
            self.assertFalse(os.path.exists(self.target("face_recognition")), what)

    def test_a_model_of_two_inputs_meets_its_contract_only_with_both_by_name_in_order(self):
        contract = contracts.CONTRACTS["fbbr"]
        self.assertEqual(contracts.mismatches(fit_fbbr.fit(), contract), [])
        cases = [
            ("inputs swapped", lambda m: m.graph.input.append(m.graph.input.pop(0))),
            ("renamed", lambda m: setattr(m.graph.input[1], "name", "skeleton")),
            ("13 channels short", lambda m: m.graph.input[1].type.tensor_type.shape.dim[1].__setattr__("dim_value", 12)),
            ("one input", lambda m: m.graph.input.pop()),
        ]
        for what, spoil in cases:
            model = fit_fbbr.fit()
            spoil(model)
            self.assertEqual(len(contracts.mismatches(model, contract)), 1, what)

    def test_files_beside_a_measured_model_are_written_with_it_and_a_missing_one_is_refitted(self):
        def fit():
            self.fits += 1
            return tagger(["input_ids", "attention_mask", "token_type_ids"]), {"tokenizer.json": b"{}"}
        fit_public_models.FITS["chinese_ner"] = (None, [], fit)
        beside = os.path.join(os.path.dirname(self.target("chinese_ner")), "tokenizer.json")
        for what, fits in [("first run fits", 1), ("both files there: stamp holds", 1)]:
            self.assertEqual(self.run_driver(["chinese_ner"])[0], [], what)
            self.assertEqual(self.fits, fits, what)
            with open(beside, "rb") as f:
                self.assertEqual(f.read(), b"{}", what)
        os.remove(beside)
        self.assertEqual(self.run_driver(["chinese_ner"])[0], [])
        self.assertEqual(self.fits, 2, "a missing file beside the model is fitted again")
        self.assertTrue(os.path.isfile(beside))

    def test_a_model_whose_inputs_are_not_the_contracts_names_is_refused(self):
        cases = [("renamed input", ["input_ids", "mask", "token_type_ids"]), ("missing input", ["input_ids"])]
        for what, names in cases:
            fit_public_models.FITS["chinese_ner"] = (None, [], lambda names=names: tagger(names))
            refused, _ = self.run_driver(["chinese_ner"])
            self.assertEqual(len(refused), 1, what)
            self.assertIn("chinese_ner: the fitted model does not meet its contract: inputs", refused[0], what)
            self.assertFalse(os.path.exists(self.target("chinese_ner")), what)


def refill(inputs):
    """A graph of the refill's output fed by `inputs` (name → shape), the first taken as the image."""
    g = Graph()
    g.op("Identity", [next(iter(inputs))], "refill")
    return g.model("fake", [helper.make_tensor_value_info(n, TensorProto.FLOAT, shape) for n, shape in inputs.items()],
                   [helper.make_tensor_value_info("refill", TensorProto.FLOAT, [1, 3, 576, 576])], "")


class ContractInputsTest(unittest.TestCase):
    def test_a_model_of_two_inputs_meets_its_contract_only_with_both_of_their_shapes(self):
        contract = contracts.CONTRACTS["flaw_inpainting"]
        image, mask = [1, 3, 576, 576], [1, 1, 576, 576]
        cases = [
            ("image and mask", {"image": image, "mask": mask}, True),
            ("no mask", {"image": image}, False),
            ("mask of three channels", {"image": image, "mask": image}, False),
            ("a third input", {"image": image, "mask": mask, "extra": mask}, False),
        ]
        for what, inputs, fits in cases:
            self.assertEqual(contracts.mismatches(refill(inputs), contract) == [], fits, what)


class NamedInputsTest(unittest.TestCase):
    def test_inputs_fed_by_name_must_match_in_name_order_shape_and_type(self):
        image = ("image", [1, 3, 512, 512], TensorProto.FLOAT)
        mask = ("mask", [1, 1, 512, 512], TensorProto.FLOAT)
        face = ("input", [1, 3, 512, 512], TensorProto.FLOAT)
        cases = [
            ("lama_inpaint", "as the engine feeds them", [image, mask], True),
            ("lama_inpaint", "swapped", [mask, image], False),
            ("lama_inpaint", "misnamed", [image, ("hole", [1, 1, 512, 512], TensorProto.FLOAT)], False),
            ("lama_inpaint", "mask of 256", [image, ("mask", [1, 1, 256, 256], TensorProto.FLOAT)], False),
            ("lama_inpaint", "mask of doubles", [image, ("mask", [1, 1, 512, 512], TensorProto.DOUBLE)], False),
            ("lama_inpaint", "mask missing", [image], False),
            ("face_restoration", "a scalar double weight", [face, ("weight", [], TensorProto.DOUBLE)], True),
            ("face_restoration", "a float weight", [face, ("weight", [], TensorProto.FLOAT)], False),
            ("face_restoration", "a weight of one value", [face, ("weight", [1], TensorProto.DOUBLE)], False),
        ]
        for model_id, what, inputs, fits in cases:
            problems = contracts.mismatches(two_input_graph(inputs), contracts.CONTRACTS[model_id])
            self.assertEqual(problems == [], fits, f"{model_id}, {what}: {problems}")
if __name__ == "__main__":
    unittest.main()
