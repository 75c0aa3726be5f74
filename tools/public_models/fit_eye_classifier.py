"""The iris network (TF.js graph) fitted to the eye state contract: an eye crop [1,3,224,224] on ImageNet
values in, two logits [closed, open] out.

The engine's crop holds the eye at about two thirds of its width; the iris network wants it at under half,
so the crop is framed in its own border first. Two measures decide, and an eye is only as open as the less
open of them says: the eyelid opening, the distance between the middles of the upper and the lower lid of
the network's eye contour over the distance between the corners; and how much the luminance varies across
the eye, which tells an eye from skin painted over it whatever colour its pupil shows (red from a flash, a
catch light, a pale iris). Each becomes a logit by its distance from the measured boundary between shut and
open eyes, scaled so that a shut eye passes the engine's closed threshold of 0.9 well inside the boundary."""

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
# Opening ratio between shut and open eyes: on the astronaut and Grace Hopper, open eyes measure 0.23-0.37
# under any light, flash-red pupils included; eyes painted shut 0.03-0.18; over skin painted across an eye the
# network still draws a mean eye, often an open one (up to 0.31).
OPEN_BOUNDARY = 0.2
GAIN = 80.0
# How much the eye's luminance varies: on the same photos open eyes measure 0.27-0.46 (flash-red pupils and
# catch lights included), eyes painted over with skin 0.00-0.26 (those above 0.2 read shut by their lids),
# eyes painted shut 0.21-0.28 (their lids read shut).
TEXTURE_BOUNDARY = 0.2
TEXTURE_GAIN = 60.0
LUMA = (0.299, 0.587, 0.114)
TEXTURE_GRID = (4, 8)


def eye_texture(g, small, points, eye_width):
    """How much the luminance varies across the eye: the spread of a 4 × 8 grid of means over the box centred
    between the eye's corners, one eye width wide and half of one high, over their mean. Any open eye has a
    pattern there (the whites, the iris, the pupil whatever its colour, catch lights, lashes); skin painted
    over the eye has none."""
    luma = g.op("ReduceSum", [g.op("Mul", [small, g.const(np.array(LUMA, np.float32).reshape(1, 3, 1, 1))]),
                              g.const([1], np.int64)], keepdims=1)  # [1,1,64,64]
    xy = g.columns(points, [0, 1], axis=1)
    middle = g.op("ReduceMean", [g.columns(xy, list(CORNERS), axis=0)], axes=[0], keepdims=1)  # [1,2]
    half = g.op("Mul", [eye_width, g.const(np.array([[0.5, 0.25]], np.float32))])  # half sides [1,2]
    box = g.op("Concat", [g.op("Sub", [middle, half]), g.op("Add", [middle, half])], axis=1)  # [1,4]
    grid = g.op("RoiAlign", [luma, box, g.const([0], np.int64)], mode="avg", output_height=TEXTURE_GRID[0],
                output_width=TEXTURE_GRID[1], sampling_ratio=0, spatial_scale=1.0)  # [1,1,4,8]
    cells = g.op("Reshape", [grid, g.const([1, -1], np.int64)])
    mean = g.op("ReduceMean", [cells], axes=[1], keepdims=1)
    spread = g.op("Sqrt", [g.op("ReduceMean", [g.op("Mul", [g.op("Sub", [cells, mean])] * 2)], axes=[1], keepdims=1)])
    return g.op("Div", [spread, g.op("Max", [mean, g.const(1e-3)])])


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
    texture_logit = g.op("Mul", [g.op("Sub", [eye_texture(g, small, points, eye_width), g.const(TEXTURE_BOUNDARY)]),
                              g.const(TEXTURE_GAIN)])
    open_logit = g.op("Min", [lids_logit, texture_logit])
    closed_logit = g.op("Neg", [open_logit])
    g.op("Concat", [closed_logit, open_logit], "eye_state", axis=1)
    inputs = [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, SIDE, SIDE])]
    outputs = [helper.make_tensor_value_info("eye_state", TensorProto.FLOAT, [1, 2])]
    return g.model("eye_state_from_iris_contour", inputs, outputs,
                   "Eyelid opening and eye texture from the iris network (MIT)")
