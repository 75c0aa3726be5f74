"""Cases of the set-up's check of the fitted models: graphs of the right shapes that answer wrongly are
named, and the models as fitted pass. Runs on the onnxruntime that set-up fetched into .deps."""

import os
import sys
import tempfile
import unittest

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import check_public_models  # noqa: E402
import contracts  # noqa: E402
import graph_runner  # noqa: E402

DEPS = os.path.join(HERE, "..", "..", ".deps")


def graph(nodes, inputs, outputs, constants=()):
    model = helper.make_model(helper.make_graph(nodes, "wrong", inputs, outputs, list(constants)),
                              opset_imports=[helper.make_opsetid("", 13)])
    onnx.checker.check_model(model)
    return model


def face(name):
    return helper.make_tensor_value_info(name, TensorProto.FLOAT, [1, 3, 512, 512])


WEIGHT = helper.make_tensor_value_info("weight", TensorProto.DOUBLE, [])
SMOOTH = [helper.make_node("AveragePool", ["input"], ["output"], kernel_shape=[5, 5], pads=[2, 2, 2, 2],
                           count_include_pad=0)]

SCENE_FRAME = helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, 224, 224])


def scene_descriptor(pool, length):
    """A scene descriptor of the right shapes: the frame averaged by `pool`, flattened to `length` values."""
    return graph([pool, helper.make_node("Reshape", ["pooled", "flat"], ["descriptor"])], [SCENE_FRAME],
                 [helper.make_tensor_value_info("descriptor", TensorProto.FLOAT, [1, length])],
                 [numpy_helper.from_array(np.array([1, length], np.int64), "flat")])


# model id, what is wrong, the graph
WRONG = [
    ("dinov2_scene", "reads the frame's mean colour, which the light and the exposure decide",
     scene_descriptor(helper.make_node("GlobalAveragePool", ["input"], ["pooled"]), 3)),
    ("dinov2_scene", "reads the frame shrunk to 8 × 8 pixels, its brightness and colour cast as they are",
     scene_descriptor(helper.make_node("AveragePool", ["input"], ["pooled"], kernel_shape=[28, 28], strides=[28, 28]),
                      192)),
    ("face_restoration", "smooths the face at every fidelity, also at 1",
     graph(SMOOTH, [face("input"), WEIGHT], [face("output")])),
    ("face_restoration", "gives the face back at every fidelity",
     graph([helper.make_node("Identity", ["input"], ["output"])], [face("input"), WEIGHT], [face("output")])),
    ("skin_seg", "takes the whole photo for skin",
     graph([helper.make_node("Shape", ["input"], ["shape"]),
            helper.make_node("Slice", ["shape", "zero", "two"], ["size"]),
            helper.make_node("ConstantOfShape", ["size"], ["output"],
                             value=numpy_helper.from_array(np.array([1.0], np.float32)))],
           [helper.make_tensor_value_info("input", TensorProto.FLOAT, ["height", "width", 3])],
           [helper.make_tensor_value_info("output", TensorProto.FLOAT, ["height", "width"])],
           [numpy_helper.from_array(np.array([0], np.int64), "zero"),
            numpy_helper.from_array(np.array([2], np.int64), "two")])),
    ("super_resolution_x4", "enlarges by repeating pixels",
     graph([helper.make_node("Resize", ["input", "", "scales"], ["output"], mode="nearest")],
           [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, 64, 64])],
           [helper.make_tensor_value_info("output", TensorProto.FLOAT, [1, 3, 256, 256])],
           [numpy_helper.from_array(np.array([1, 1, 4, 4], np.float32), "scales")])),
]


class CheckPublicModels(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.program = graph_runner.build(os.path.join(DEPS, "onnxruntime"), cls.work.name)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_a_graph_of_the_right_shapes_that_answers_wrongly_is_named(self):
        for model_id, wrong, model in WRONG:
            with self.subTest(model_id=model_id, wrong=wrong), tempfile.TemporaryDirectory() as models:
                path = os.path.join(models, contracts.CONTRACTS[model_id].relative_path)
                os.makedirs(os.path.dirname(path))
                onnx.save(model, path)
                self.assertEqual(contracts.mismatches(model, contracts.CONTRACTS[model_id]), [])
                results = check_public_models.check_all(models, self.program)
                self.assertEqual([r[0] for r in results], [model_id])
                self.assertFalse(results[0][2], results[0][1])

    def test_the_models_as_set_up_fits_them_pass(self):
        models = os.path.join(DEPS, "public_models")
        results = check_public_models.check_all(models, self.program)
        companions = {f"{model_id} ({name})" for model_id, name, _ in check_public_models.COMPANIONS}
        self.assertEqual({r[0] for r in results}, set(contracts.CONTRACTS) | companions,
                         f"set-up fits every model and the files beside them into {models}")
        for model_id, measured, passed in results:
            with self.subTest(model_id=model_id):
                self.assertTrue(passed, measured)


if __name__ == "__main__":
    unittest.main()
