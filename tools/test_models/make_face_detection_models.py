"""Contract models of the face detector: input [1,3,640,640], nine 2-D outputs (scores, box distances and
key-point offsets for strides 8, 16 and 32, two anchors per cell).

The detector reports a face where the red channel is bright: the score of a cell is the mean of the
normalised red value over the cell, floored at 0 (a white cell scores 1, black and grey padding 0). The
second anchor of a cell scores half the first; strides 16 and 32 are weakened (x0.3, x0.2) so that a plain
threshold of 0.5 only sees stride 8. Box distances and key-point offsets are fixed but different per column,
so that their order is checked.

Writes: face_detection.onnx, and face_detection_short_rows.onnx whose stride-8 score head has one anchor per
cell (too few rows); face_detection_min_face_16.onnx and face_detection_min_face_bad.onnx are face_detection.onnx
stating the smallest face it finds ("min_face_px"), as 16 and as a text that is no number."""

import sys

import numpy as np
from onnx import helper

from tiny_onnx import constant, save_model, tensor

STRIDES = (8, 16, 32)
STRIDE_WEIGHTS = {8: 1.0, 16: 0.3, 32: 0.2}
BOX_DISTANCES = [4.0, 4.5, 5.0, 5.5]
KEY_POINT_OFFSETS = [-0.5, -0.25, 0.5, -0.25, 0.0, 0.25, -0.4, 0.75, 0.4, 0.75]


def build(path, short_rows=False, min_face_px=None):
    nodes = [helper.make_node("Slice", ["input", "c_start", "c_end", "c_axis"], ["red"])]
    inits = [
        constant("c_start", np.array([0], dtype=np.int64)),
        constant("c_end", np.array([1], dtype=np.int64)),
        constant("c_axis", np.array([1], dtype=np.int64)),
        constant("zero", np.array(0.0, dtype=np.float32)),
        constant("box_const", np.array([BOX_DISTANCES], dtype=np.float32)),
        constant("kps_const", np.array([KEY_POINT_OFFSETS], dtype=np.float32)),
    ]
    scores, boxes, points, outputs = [], [], [], []
    for s in STRIDES:
        cells = (640 // s) ** 2
        one_anchor = short_rows and s == 8
        rows = cells if one_anchor else 2 * cells
        inits += [
            constant(f"cells_shape_{s}", np.array([cells, 1], dtype=np.int64)),
            constant(f"rows_shape_{s}", np.array([rows, 1], dtype=np.int64)),
            constant(f"anchors_{s}", np.array([[1.0] if one_anchor else [1.0, 0.5]], dtype=np.float32)),
            constant(f"weight_{s}", np.array(STRIDE_WEIGHTS[s], dtype=np.float32)),
        ]
        nodes += [
            helper.make_node("AveragePool", ["red"], [f"pool_{s}"], kernel_shape=[s, s], strides=[s, s]),
            helper.make_node("Relu", [f"pool_{s}"], [f"relu_{s}"]),
            helper.make_node("Reshape", [f"relu_{s}", f"cells_shape_{s}"], [f"cells_{s}"]),
            helper.make_node("Mul", [f"cells_{s}", f"anchors_{s}"], [f"pairs_{s}"]),
            helper.make_node("Mul", [f"pairs_{s}", f"weight_{s}"], [f"weighted_{s}"]),
            helper.make_node("Reshape", [f"weighted_{s}", f"rows_shape_{s}"], [f"score_{s}"]),
            helper.make_node("Mul", [f"score_{s}", "zero"], [f"nil_{s}"]),
            helper.make_node("Add", [f"nil_{s}", "box_const"], [f"bbox_{s}"]),
            helper.make_node("Add", [f"nil_{s}", "kps_const"], [f"kps_{s}"]),
        ]
        scores.append(tensor(f"score_{s}", [rows, 1]))
        boxes.append(tensor(f"bbox_{s}", [rows, 4]))
        points.append(tensor(f"kps_{s}", [rows, 10]))
    outputs = scores + boxes + points
    metadata = {"min_face_px": min_face_px} if min_face_px is not None else None
    save_model(path, nodes, [tensor("input", [1, 3, 640, 640])], outputs, inits, name="face_detection",
               metadata=metadata)


if __name__ == "__main__":
    folder = sys.argv[1]
    build(f"{folder}/face_detection.onnx")
    build(f"{folder}/face_detection_short_rows.onnx", short_rows=True)
    build(f"{folder}/face_detection_min_face_16.onnx", min_face_px="16")
    build(f"{folder}/face_detection_min_face_bad.onnx", min_face_px="small")
