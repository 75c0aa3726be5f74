"""MoveNet Thunder (TF.js graph) fitted to the body pose contract: [1,3,256,192] on (v − mean)/std of bytes
in, the two SimCC curves [1,17,384] (x) and [1,17,512] (y) out, half-pixel bins whose peaks are the key
points.

The input is widened to MoveNet's 256 × 256 with black either side; the network is cut at its key-point
heatmaps (64 × 64, one per COCO key point), leaving out its own single-person decoding. Each curve is the
heatmap's maximum across the other axis, drawn between the cells' centres with straight lines, so its peak
sits on the best cell (4 input pixels) and its height is that cell's score."""

import numpy as np
from onnx import TensorProto, helper

import tfjs_graph
from graph_parts import Graph

HEIGHT, WIDTH = 256, 192
SIDE = 256
PAD = (SIDE - WIDTH) // 2
CELLS = 64
CELL = SIDE // CELLS
KEYPOINTS = 17
MEAN = (123.675, 116.28, 103.53)
STD = (58.395, 57.12, 57.375)
HEATMAPS = "StatefulPartitionedCall/Sigmoid"


def tent_matrix(bins, offset):
    """[64, bins]: cell c's weight on bin i, 1 at its centre's bin and falling to 0 at the next cell's."""
    centres = (np.arange(CELLS) * CELL + CELL / 2 - offset) * 2  # half-pixel bins
    spacing = 2 * CELL
    i = np.arange(bins)
    return np.maximum(0.0, 1.0 - np.abs(i[None, :] - centres[:, None]) / spacing).astype(np.float32)


def fit(movenet_json):
    network = tfjs_graph.convert(movenet_json, "pixels", [1, SIDE, SIDE, 3], [HEATMAPS])
    g = Graph()
    std, mean = (g.const(np.array(v, np.float32).reshape(1, 3, 1, 1)) for v in (STD, MEAN))
    pixels = g.op("Add", [g.op("Mul", ["input", std]), mean])
    square = g.op("Pad", [pixels, g.const([0, 0, 0, PAD, 0, 0, 0, PAD], np.int64)])
    (heat,) = g.embed(network, "movenet/", {"pixels": g.op("Transpose", [square], perm=[0, 2, 3, 1])})  # [1,64,64,17]
    along_x = g.op("Transpose", [g.op("ReduceMax", [heat], axes=[1], keepdims=0)], perm=[0, 2, 1])  # [1,17,64]
    along_y = g.op("Transpose", [g.op("ReduceMax", [heat], axes=[2], keepdims=0)], perm=[0, 2, 1])
    g.op("MatMul", [along_x, g.const(tent_matrix(2 * WIDTH, PAD))], "simcc_x")
    g.op("MatMul", [along_y, g.const(tent_matrix(2 * HEIGHT, 0))], "simcc_y")
    inputs = [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, HEIGHT, WIDTH])]
    outputs = [helper.make_tensor_value_info("simcc_x", TensorProto.FLOAT, [1, KEYPOINTS, 2 * WIDTH]),
               helper.make_tensor_value_info("simcc_y", TensorProto.FLOAT, [1, KEYPOINTS, 2 * HEIGHT])]
    return g.model("rtmpose_from_movenet", inputs, outputs, "MoveNet Thunder (MIT) key points as SimCC curves")
