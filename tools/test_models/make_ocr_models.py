"""Contract models of text recognition: a detector whose probability map is high on dark pixels, and a
recogniser that reads every run of columns with dark pixels as the first character of its list. Both keep the shapes
of the real networks: "x" [N,3,H,W] -> [N,1,H,W], and "x" [N,3,48,W] -> [N,W/8,classes]."""

import os
import sys

import numpy as np
from onnx import TensorProto, checker, helper, save

from tiny_onnx import IR_VERSION, OPSET, constant, tensor

CHARACTERS = ["王", "五", "A"]


def write(path, nodes, inputs, outputs, initializers=(), metadata=None):
    graph = helper.make_graph(nodes, os.path.basename(path), inputs, outputs, initializer=list(initializers))
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)], producer_name="vexilo_tests")
    model.ir_version = IR_VERSION
    for key, value in (metadata or {}).items():
        model.metadata_props.add(key=key, value=value)
    checker.check_model(model)
    save(model, path)


def detector(path):
    nodes = [
        helper.make_node("ReduceMean", ["x"], ["mean"], axes=[1], keepdims=1),
        helper.make_node("Mul", ["mean", "gain"], ["scaled"]),
        helper.make_node("Sigmoid", ["scaled"], ["maps"]),
    ]
    write(path, nodes, [tensor("x", ["N", 3, "H", "W"])], [tensor("maps", ["N", 1, "H", "W"])],
          [constant("gain", np.array(-8.0, dtype=np.float32))])


def recognizer(path, metadata):
    classes = len(CHARACTERS) + 2  # blank, the characters, space
    weights = np.zeros((3, classes), dtype=np.float32)
    weights[:, 0] = 3.0   # white columns: blank
    weights[:, 1] = -3.0  # dark columns: the first character
    nodes = [
        # The darkest value of every 48 × 8 block: a column of text is dark somewhere.
        helper.make_node("Neg", ["x"], ["negated"]),
        helper.make_node("MaxPool", ["negated"], ["brightest_negated"], kernel_shape=[48, 8], strides=[48, 8]),
        helper.make_node("Neg", ["brightest_negated"], ["pooled"]),
        helper.make_node("Squeeze", ["pooled", "axis2"], ["columns"]),
        helper.make_node("Transpose", ["columns"], ["steps"], perm=[0, 2, 1]),
        helper.make_node("MatMul", ["steps", "weights"], ["logits"]),
        helper.make_node("Softmax", ["logits"], ["probs"], axis=2),
    ]
    write(path, nodes, [tensor("x", ["N", 3, 48, "W"])], [tensor("probs", ["N", "T", classes])],
          [constant("axis2", np.array([2], dtype=np.int64)), constant("weights", weights)], metadata)


def classifier(path):
    nodes = [helper.make_node("ReduceMean", ["x"], ["y"], axes=[1, 2, 3], keepdims=0)]
    write(path, nodes, [tensor("x", ["N", 3, 48, 192])], [tensor("y", ["N"])])


def main(folder):
    os.makedirs(folder, exist_ok=True)
    detector(os.path.join(folder, "ocr_det.onnx"))
    recognizer(os.path.join(folder, "ocr_rec.onnx"), {"character": "\n".join(CHARACTERS)})
    recognizer(os.path.join(folder, "ocr_rec_no_characters.onnx"), None)
    classifier(os.path.join(folder, "ocr_cls.onnx"))


if __name__ == "__main__":
    main(sys.argv[1])
