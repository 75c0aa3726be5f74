"""Contract models of the eye check: the eye-state classifier, the face mesh and face parsing, with wrong
variants for the error paths.

eye_classifier.onnx: [1,3,224,224] -> [1,2] logits (closed, open) = (-4g, 4g), g the mean of the
normalised green plane, so a crop with green is open and one without closed.
eye_classifier_one_value.onnx answers one value only.

face_mesh.onnx: [1,256,256,3] -> [1,1434]: the eyes are ellipses around (170, 110) (first eye) and
(86, 110) (second eye) of half width 20 r and half height 6 r, r the mean red value (0..1) of the input,
their contours starting at the left corner; all other points sit at (128, 128, 0). A crop without red
thus has collapsed eyes. face_mesh_1433.onnx answers the first 1433 values.

face_parsing.onnx: [1,3,512,512] -> [1,3,512,512] scores (-R, R, G) of the normalised input.
face_parsing_256.onnx answers [1,3,256,256] (2x2 max pooled).
face_parsing_hair.onnx: [1,3,512,512] -> [1,19,512,512]: the same three scores, then -10 for classes 3..16,
B for class 17 (hair) and -10 for class 18. It labels as face_parsing.onnx does except where the normalised
blue beats -R, R and G: pure blue is hair, black stays background (0), a warm skin tone stays 1."""

import math
import sys

import numpy as np
from onnx import helper

from tiny_onnx import constant, save_model, tensor

FIRST_EYE = [362, 382, 381, 380, 374, 373, 390, 249, 263, 466, 388, 387, 386, 385, 384, 398]
SECOND_EYE = [33, 7, 163, 144, 145, 153, 154, 155, 133, 173, 157, 158, 159, 160, 161, 246]
EYE_CENTRES = ((FIRST_EYE, 170.0), (SECOND_EYE, 86.0))
EYE_Y, HALF_WIDTH, HALF_HEIGHT = 110.0, 20.0, 6.0


def mesh_centres_and_offsets():
    centres = np.full((478, 3), 128.0, dtype=np.float32)
    centres[:, 2] = 0.0
    offsets = np.zeros((478, 3), dtype=np.float32)
    for contour, cx in EYE_CENTRES:
        for j, index in enumerate(contour):
            angle = math.pi + 2.0 * math.pi * j / 16.0
            centres[index] = (cx, EYE_Y, 0.0)
            offsets[index] = (HALF_WIDTH * math.cos(angle), HALF_HEIGHT * math.sin(angle), 0.0)
    return centres.reshape(1, -1), offsets.reshape(1, -1)


def classifier(path, values):
    signs = np.array([-4.0, 4.0][:values], dtype=np.float32)
    nodes = [
        helper.make_node("Slice", ["input", "green", "green_end", "axis1"], ["plane"]),
        helper.make_node("ReduceMean", ["plane"], ["mean"], axes=[1, 2, 3], keepdims=0),
        helper.make_node("Unsqueeze", ["mean", "axis1"], ["mean2"]),
        helper.make_node("Mul", ["mean2", "signs"], ["logits"]),
    ]
    inits = [constant("signs", signs.reshape(1, values)), constant("axis1", np.array([1], dtype=np.int64)),
             constant("green", np.array([1], dtype=np.int64)), constant("green_end", np.array([2], dtype=np.int64))]
    save_model(path, nodes, [tensor("input", [1, 3, 224, 224])], [tensor("logits", [1, values])], inits)


def face_mesh(path, count):
    centres, offsets = mesh_centres_and_offsets()
    nodes = [
        helper.make_node("Slice", ["input", "zero", "one", "axis3"], ["red"]),
        helper.make_node("ReduceMean", ["red"], ["mean"], axes=[1, 2, 3], keepdims=1),
        helper.make_node("Reshape", ["mean", "one_one"], ["mean2"]),
        helper.make_node("Mul", ["mean2", "offsets"], ["spread"]),
        helper.make_node("Add", ["spread", "centres"], ["points"]),
    ]
    inits = [constant("centres", centres[:, :count]), constant("offsets", offsets[:, :count]),
             constant("one_one", np.array([1, 1], dtype=np.int64)), constant("zero", np.array([0], dtype=np.int64)),
             constant("one", np.array([1], dtype=np.int64)), constant("axis3", np.array([3], dtype=np.int64))]
    save_model(path, nodes, [tensor("input", [1, 256, 256, 3])], [tensor("points", [1, count])], inits)


def face_parsing(path, pooled):
    nodes = [
        helper.make_node("Split", ["input", "split"], ["r", "g", "b"], axis=1),
        helper.make_node("Neg", ["r"], ["neg_r"]),
        helper.make_node("Concat", ["neg_r", "r", "g"], ["scores"], axis=1),
    ]
    side = 512
    output = "scores"
    if pooled:
        nodes.append(helper.make_node("MaxPool", ["scores"], ["pooled"], kernel_shape=[2, 2], strides=[2, 2]))
        output, side = "pooled", 256
    inits = [constant("split", np.array([1, 1, 1], dtype=np.int64))]
    save_model(path, nodes, [tensor("input", [1, 3, 512, 512])], [tensor(output, [1, 3, side, side])], inits)


def face_parsing_with_hair(path):
    low = "low"
    scores = ["neg_r", "r", "g"] + [low] * 14 + ["b", low]
    nodes = [
        helper.make_node("Split", ["input", "split"], ["r", "g", "b"], axis=1),
        helper.make_node("Neg", ["r"], ["neg_r"]),
        helper.make_node("Mul", ["r", "zero"], ["nothing"]),
        helper.make_node("Add", ["nothing", "minus_ten"], [low]),
        helper.make_node("Concat", scores, ["scores"], axis=1),
    ]
    inits = [constant("split", np.array([1, 1, 1], dtype=np.int64)), constant("zero", np.array(0.0, dtype=np.float32)),
             constant("minus_ten", np.array(-10.0, dtype=np.float32))]
    save_model(path, nodes, [tensor("input", [1, 3, 512, 512])], [tensor("scores", [1, 19, 512, 512])], inits)


def main():
    folder = sys.argv[1]
    classifier(f"{folder}/eye_classifier.onnx", 2)
    classifier(f"{folder}/eye_classifier_one_value.onnx", 1)
    face_mesh(f"{folder}/face_mesh.onnx", 1434)
    face_mesh(f"{folder}/face_mesh_1433.onnx", 1433)
    face_parsing(f"{folder}/face_parsing.onnx", False)
    face_parsing(f"{folder}/face_parsing_256.onnx", True)
    face_parsing_with_hair(f"{folder}/face_parsing_hair.onnx")


if __name__ == "__main__":
    main()
