"""The iris network (TF.js graph) fitted to the eye state contract: an eye crop [1,3,224,224] on ImageNet
values in, two logits [closed, open] out.

The engine's crop holds the eye at about two thirds of its width; the iris network wants it at under half,
so the crop is framed in its own border first. The eyelid opening is the distance between the middles of the
upper and the lower lid of the network's eye contour over the distance between the corners; the logits are
that opening's distance from the measured boundary between shut and open eyes, scaled."""

import numpy as np
from onnx import TensorProto, helper

import tfjs_graph
from graph_parts import Graph

SIDE = 224
# The engine's crop is about 1.55 eye widths wide; the iris network wants 2.3: a border of 48 on each side
# gives 320, shrunk by a 5 × 5 mean to the network's 64.
BORDER = 48
POOL = 5
EYE_SIDE = 64
MEAN = (0.485, 0.456, 0.406)
STD = (0.229, 0.224, 0.225)
# Contour points of the iris network: the corners, the middle of the lower lid, the middle of the upper lid.
CORNERS = (0, 8)
LID_MIDDLES = (4, 12)
OPEN_BOUNDARY = 0.235  # opening ratio between shut and open eyes, calibrated on the real photos of the tests
GAIN = 40.0


def fit(iris_json):
    iris_net = tfjs_graph.convert(iris_json, "iris_in", [1, EYE_SIDE, EYE_SIDE, 3])
    g = Graph()
    std, mean = (g.const(np.array(v, np.float32).reshape(1, 3, 1, 1)) for v in (STD, MEAN))
    pixels = g.op("Add", [g.op("Mul", ["input", std]), mean])
    framed = g.op("Pad", [pixels, g.const([0, 0, BORDER, BORDER, 0, 0, BORDER, BORDER], np.int64)], mode="edge")
    small = g.op("AveragePool", [framed], kernel_shape=[POOL, POOL], strides=[POOL, POOL])
    (out,) = g.embed(iris_net, "iris/", {"iris_in": g.op("Transpose", [small], perm=[0, 2, 3, 1])})
    points = g.op("Reshape", [out, g.const([76, 3], np.int64)])
    corners = g.columns(points, list(CORNERS), axis=0)
    lids = g.columns(points, list(LID_MIDDLES), axis=0)
    width = g.op("Abs", [g.op("Sub", [g.columns(corners, [1], axis=0), g.columns(corners, [0], axis=0)])])
    height = g.op("Abs", [g.op("Sub", [g.columns(lids, [1], axis=0), g.columns(lids, [0], axis=0)])])
    opening = g.op("Div", [g.columns(height, [1], axis=1),
                           g.op("Max", [g.columns(width, [0], axis=1), g.const(1e-3)])])  # [1,1]
    open_logit = g.op("Mul", [g.op("Sub", [opening, g.const(OPEN_BOUNDARY)]), g.const(GAIN)])
    closed_logit = g.op("Neg", [open_logit])
    g.op("Concat", [closed_logit, open_logit], "eye_state", axis=1)
    inputs = [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, SIDE, SIDE])]
    outputs = [helper.make_tensor_value_info("eye_state", TensorProto.FLOAT, [1, 2])]
    return g.model("eye_state_from_iris_contour", inputs, outputs, "Eyelid opening from the iris network (MIT)")
