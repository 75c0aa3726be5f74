"""Contract models of the face analysis wrappers, written under the folder given as the first argument.
Every output depends on the input, so the wrappers' tensors and decoding are checked by value; the tests
recompute the same formulas.

  landmark_106.onnx        "input" [1,3,192,192] -> [1,212]: point 0 = (mean(plane 0) / 255 - 0.5,
                           mean(plane 2) / 255 - 0.5); point k >= 1 = (((37k) mod 106) / 106 * 1.8 - 0.9,
                           ((53k) mod 106) / 106 * 1.8 - 0.9)
  landmark_106_211.onnx    the same with 211 values (one pattern value fewer), _213 with one more
  face_recognition.onnx    "input" [n,3,112,112] -> [n,520]: m = plane means (3), out = m W + b with
                           W[c][k] = (c + 1) ((k mod 7) - 3) / 8 and b[k] = (k mod 11) / 16
  face_recognition_short.onnx  the same cut to 100 values
  face_quality_score.onnx  "input" [1,3,112,112] -> [1,1]: mean of all values
  face_quality_bins.onnx   -> [1,10]: softmax over k = 0..9 of 2 k m, m the mean of all values
  face_quality_2.onnx      -> [1,2]: the mean twice
  saliency.onnx            "input.1" [1,3,320,320] -> [1,1,320,320] = 0.458 plane 0 + 0.47 (the red byte
                           v maps to 2 v / 255 - 0.5), and a decoy second output, its negation
  saliency_small.onnx      -> [1,1,160,160]: the map above pooled 2 x 2
"""

import os
import sys

import numpy as np
from onnx import helper

from tiny_onnx import constant, save_model, tensor


def landmark_pattern(count):
    values = []
    for k in range(1, 106):
        values += [((37 * k) % 106) / 106 * 1.8 - 0.9, ((53 * k) % 106) / 106 * 1.8 - 0.9]
    values = (values + [0.25])[:count]
    return np.array([values], dtype=np.float32)


def landmark(path, count):
    save_model(
        path,
        [
            helper.make_node("ReduceMean", ["input"], ["means"], axes=[2, 3], keepdims=0),
            helper.make_node("Mul", ["means", "inv255"], ["unit"]),
            helper.make_node("Sub", ["unit", "half"], ["centred"]),
            helper.make_node("Gather", ["centred", "blue_red"], ["first"], axis=1),
            helper.make_node("Concat", ["first", "pattern"], ["output"], axis=1),
        ],
        [tensor("input", [1, 3, 192, 192])],
        [tensor("output", [1, count])],
        [
            constant("inv255", np.float32(1 / 255)),
            constant("half", np.float32(0.5)),
            constant("blue_red", np.array([0, 2], dtype=np.int64)),
            constant("pattern", landmark_pattern(count - 2)),
        ],
        name="landmark_106",
    )


def recognition(path, length):
    weights = np.array([[(c + 1) * ((k % 7) - 3) / 8 for k in range(520)] for c in range(3)], dtype=np.float32)
    bias = np.array([(k % 11) / 16 for k in range(520)], dtype=np.float32)
    save_model(
        path,
        [
            helper.make_node("ReduceMean", ["input"], ["means"], axes=[2, 3], keepdims=0),
            helper.make_node("MatMul", ["means", "weights"], ["product"]),
            helper.make_node("Add", ["product", "bias"], ["output"]),
        ],
        [tensor("input", ["n", 3, 112, 112])],
        [tensor("output", ["n", length])],
        [constant("weights", weights[:, :length]), constant("bias", bias[:length])],
        name="face_recognition",
    )


def quality(path, head):
    nodes = [helper.make_node("ReduceMean", ["input"], ["mean"], axes=[1, 2, 3], keepdims=0)]
    if head == "score":
        nodes.append(helper.make_node("Reshape", ["mean", "one_by_one"], ["output"]))
        outputs, initializers = [tensor("output", [1, 1])], [constant("one_by_one", np.array([1, 1], dtype=np.int64))]
    elif head == "bins":
        nodes += [
            helper.make_node("Unsqueeze", ["mean", "axis1"], ["column"]),
            helper.make_node("Mul", ["column", "bin_slopes"], ["logits"]),
            helper.make_node("Softmax", ["logits"], ["output"], axis=1),
        ]
        outputs = [tensor("output", [1, 10])]
        initializers = [
            constant("axis1", np.array([1], dtype=np.int64)),
            constant("bin_slopes", np.array([[2.0 * k for k in range(10)]], dtype=np.float32)),
        ]
    else:
        nodes += [
            helper.make_node("Unsqueeze", ["mean", "axis1"], ["column"]),
            helper.make_node("Concat", ["column", "column"], ["output"], axis=1),
        ]
        outputs, initializers = [tensor("output", [1, 2])], [constant("axis1", np.array([1], dtype=np.int64))]
    save_model(path, nodes, [tensor("input", [1, 3, 112, 112])], outputs, initializers, name="face_quality")


def saliency(path, pooled):
    nodes = [
        helper.make_node("Slice", ["input.1", "start", "end", "axis"], ["red"]),
        helper.make_node("Mul", ["red", "slope"], ["scaled"]),
        helper.make_node("Add", ["scaled", "offset"], ["map"]),
    ]
    side = 320
    if pooled:
        nodes.append(helper.make_node("AveragePool", ["map"], ["output"], kernel_shape=[2, 2], strides=[2, 2]))
        side = 160
    else:
        nodes.append(helper.make_node("Identity", ["map"], ["output"]))
    nodes.append(helper.make_node("Neg", ["output"], ["decoy"]))
    save_model(
        path,
        nodes,
        [tensor("input.1", [1, 3, 320, 320])],
        [tensor("output", [1, 1, side, side]), tensor("decoy", [1, 1, side, side])],
        [
            constant("start", np.array([0], dtype=np.int64)),
            constant("end", np.array([1], dtype=np.int64)),
            constant("axis", np.array([1], dtype=np.int64)),
            constant("slope", np.float32(0.458)),
            constant("offset", np.float32(0.47)),
        ],
        name="saliency",
    )


def main(folder):
    os.makedirs(folder, exist_ok=True)
    landmark(os.path.join(folder, "landmark_106.onnx"), 212)
    landmark(os.path.join(folder, "landmark_106_211.onnx"), 211)
    landmark(os.path.join(folder, "landmark_106_213.onnx"), 213)
    recognition(os.path.join(folder, "face_recognition.onnx"), 520)
    recognition(os.path.join(folder, "face_recognition_short.onnx"), 100)
    quality(os.path.join(folder, "face_quality_score.onnx"), "score")
    quality(os.path.join(folder, "face_quality_bins.onnx"), "bins")
    quality(os.path.join(folder, "face_quality_2.onnx"), "two")
    saliency(os.path.join(folder, "saliency.onnx"), pooled=False)
    saliency(os.path.join(folder, "saliency_small.onnx"), pooled=True)


if __name__ == "__main__":
    main(sys.argv[1])
