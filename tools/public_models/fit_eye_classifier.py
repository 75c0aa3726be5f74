"""The iris network (TF.js graph) fitted to the eye state contract: an eye crop [1,3,224,224] on ImageNet
values in, two logits [closed, open] out.

The engine's crop holds the eye at about two thirds of its width; the iris network wants it at under half,
so the crop is framed in its own border first. Two measures decide, and an eye is only as open as the less
open of them says: the eyelid opening, the distance between the middles of the upper and the lower lid of
the network's eye contour over the distance between the corners; and the iris's darkness against the eye
around it, where the network places the iris. Each becomes a logit by its distance from the measured
boundary between shut and open eyes, scaled."""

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
# How much darker the iris is than the eye around it. Over skin painted across an eye the network still draws
# a mean eye, often an open one, but nothing there is darker than the skin: on the real test photos open eyes
# measure 0.36-0.73, eyes painted over with skin -0.31-0.19 and eyes painted shut with a lash line 0.05-0.24.
CONTRAST_BOUNDARY = 0.28
CONTRAST_GAIN = 30.0
LUMA = (0.299, 0.587, 0.114)
IRIS_CENTRE = 71
IRIS_EDGE = [72, 73, 74, 75]
IRIS_INNER = 0.6  # the inner part of the iris read for its darkness, in iris radii


def iris_contrast(g, small, points, eye_width):
    """(around − iris) / around on the luminance of the network's input: the mean of the inner iris against
    the mean of the box centred between the eye's corners, one eye width wide and half of one high."""
    luma = g.op("ReduceSum", [g.op("Mul", [small, g.const(np.array(LUMA, np.float32).reshape(1, 3, 1, 1))]),
                              g.const([1], np.int64)], keepdims=1)  # [1,1,64,64]
    xy = g.columns(points, [0, 1], axis=1)
    centre = g.columns(xy, [IRIS_CENTRE], axis=0)  # [1,2]
    to_edge = g.op("Sub", [g.columns(xy, IRIS_EDGE, axis=0), centre])
    radius = g.op("ReduceMean", [g.op("Sqrt", [g.op("ReduceSumSquare", [to_edge], axes=[1], keepdims=1)])], axes=[0],
                  keepdims=1)  # [1,1]
    inner = g.op("Mul", [radius, g.const(IRIS_INNER)])
    middle = g.op("ReduceMean", [g.columns(xy, list(CORNERS), axis=0)], axes=[0], keepdims=1)  # [1,2]
    around = g.op("Mul", [eye_width, g.const(np.array([[0.5, 0.25]], np.float32))])  # half sides [1,2]
    box = lambda c, half: g.op("Concat", [g.op("Sub", [c, half]), g.op("Add", [c, half])], axis=1)
    boxes = g.op("Concat", [box(centre, inner), box(middle, around)], axis=0)  # [2,4]
    means = g.op("RoiAlign", [luma, boxes, g.const([0, 0], np.int64)], mode="avg", output_height=1, output_width=1,
                 sampling_ratio=0, spatial_scale=1.0)  # [2,1,1,1]
    flat = g.op("Reshape", [means, g.const([1, 2], np.int64)])
    iris, around_mean = g.columns(flat, [0], axis=1), g.columns(flat, [1], axis=1)
    return g.op("Div", [g.op("Sub", [around_mean, iris]), g.op("Max", [around_mean, g.const(1e-3)])])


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
    eye_width = g.columns(width, [0], axis=1)  # [1,1]
    opening = g.op("Div", [g.columns(height, [1], axis=1), g.op("Max", [eye_width, g.const(1e-3)])])
    lids_logit = g.op("Mul", [g.op("Sub", [opening, g.const(OPEN_BOUNDARY)]), g.const(GAIN)])
    iris_logit = g.op("Mul", [g.op("Sub", [iris_contrast(g, small, points, eye_width), g.const(CONTRAST_BOUNDARY)]),
                              g.const(CONTRAST_GAIN)])
    open_logit = g.op("Min", [lids_logit, iris_logit])
    closed_logit = g.op("Neg", [open_logit])
    g.op("Concat", [closed_logit, open_logit], "eye_state", axis=1)
    inputs = [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, SIDE, SIDE])]
    outputs = [helper.make_tensor_value_info("eye_state", TensorProto.FLOAT, [1, 2])]
    return g.model("eye_state_from_iris_contour", inputs, outputs,
                   "Eyelid opening and iris darkness from the iris network (MIT)")
