"""A measured body-slimming flow in place of a learned one, which no registry here ships: the body flow
contract's "image" [1,3,256,256] and "skeleton_map" [1,13,256,256] (+1 on a limb, −1 elsewhere) in, the
flow [1,256,256,2] of (dx, dy) out, in units of the padded person crop (the engine multiplies by 0.2 × the
crop's size × the slider and takes the colour at (x + dx, y + dy)).

Only the skeleton is read. Each row of the crop that the two flank lines (shoulder to hip, channels 1 and 2)
cross gives the torso's centre and half width h between them; these are carried smoothly a little above
and below the torso by a normalised vertical Gaussian. The horizontal flow of a row is

    dx = K · h · u · (1 − (u / 2.8)²)²  for |u| < 2.8, else 0,   u = (x − centre) / h,

an outward pull peaking just outside the flank line (u ≈ 1.25, where the body's edge lies at the waist
and hips) and gone beyond 2.8 half widths, so the body is drawn in towards its axis, the background beside
it closes up behind it and nothing farther out moves. Down the torso the flow rises from nothing below the shoulders to full strength from
60 % of the way to the hips, stays there over the hips and fades out half a torso's height below them.
Across the crop the flow fades to nothing over the outer sixth on either side: the engine carries the
crop's edge columns out into the photo, which must not drag the background there. No vertical flow. At the slider's middle the body at the waist narrows by about a tenth of the flank
distance's half on each side (less the engine's 3 px dead zone); nothing moves without both flank lines."""

import numpy as np
from onnx import TensorProto, helper

from graph_parts import Graph

SIDE = 256
STRENGTH = 0.25  # K: the pull's scale at the slider's end, in half widths
REACH = 2.8  # half widths from the axis where the pull ends
VERTICAL_SIGMA = 8.0  # rows: how far the torso's centre and width carry above and below it
VERTICAL_RADIUS = 64
RISE = (0.2, 0.6)  # shoulders = 0, hips = 1: the flow rises to full strength between these
FALL = (1.0, 1.45)  # and fades back to nothing between these
MIN_TORSO_ROWS = 8.0  # a shorter torso gets no flow; full flow from twice that
EDGE_FADE = (12.0, 52.0)  # columns from the crop's side: the padding, then the fade to full flow
MIN_ROW_WIDTH = 3.0  # pixels between the flanks for a row to count
ENGINE_SCALE = 0.2 * SIDE  # model units → pixels of the 256 × 256 crop at the slider's end


def smoothstep(g, x, low, high):
    s = g.op("Clip", [g.op("Div", [g.op("Sub", [x, g.const(low)]), g.const(high - low)]), g.const(0.0), g.const(1.0)])
    return g.op("Mul", [g.op("Mul", [s, s]), g.op("Sub", [g.const(3.0), g.op("Mul", [g.const(2.0), s])])])


def vertical_gaussian(g, column):
    """A [1,1,256,1] column blurred along the rows, zero beyond the ends."""
    offsets = np.arange(-VERTICAL_RADIUS, VERTICAL_RADIUS + 1, dtype=np.float32)
    kernel = np.exp(-0.5 * (offsets / VERTICAL_SIGMA) ** 2).reshape(1, 1, -1, 1)
    return g.op("Conv", [column, g.const(kernel)], pads=[VERTICAL_RADIUS, 0, VERTICAL_RADIUS, 0])


def torso_rows(g, skeleton):
    """Per row, [1,1,256,1]: whether the row lies between the two flank lines, its centre and half width."""
    limbs = g.op("Mul", [g.op("Add", [skeleton, g.const(1.0)]), g.const(0.5)])
    flank_channels = g.op("Slice", [limbs, g.const([1], np.int64), g.const([3], np.int64), g.const([1], np.int64)])
    flanks = g.op("ReduceMax", [flank_channels], axes=[1], keepdims=1)
    # A thin line resized down can lose a pixel here and there: close the gaps first.
    flanks = g.op("MaxPool", [flanks], kernel_shape=[5, 3], pads=[2, 1, 2, 1])
    axis = g.const(3, np.int64)
    from_left = g.op("CumSum", [flanks, axis])
    from_right = g.op("CumSum", [flanks, axis], reverse=1)
    between = g.op("Mul", [g.op("Cast", [g.op("Greater", [from_left, g.const(0.5)])], to=TensorProto.FLOAT),
                           g.op("Cast", [g.op("Greater", [from_right, g.const(0.5)])], to=TensorProto.FLOAT)])
    columns = g.const(np.arange(SIDE, dtype=np.float32).reshape(1, 1, 1, SIDE))
    along_rows = g.const([3], np.int64)
    width = g.op("ReduceSum", [between, along_rows], keepdims=1)
    moment = g.op("ReduceSum", [g.op("Mul", [between, columns]), along_rows], keepdims=1)
    valid = g.op("Cast", [g.op("Greater", [width, g.const(MIN_ROW_WIDTH)])], to=TensorProto.FLOAT)
    centre = g.op("Div", [moment, g.op("Max", [width, g.const(1.0)])])
    return valid, centre, g.op("Mul", [width, g.const(0.5)])


def carried(g, value, valid, weight):
    """The valid rows' value spread to their neighbours: a Gaussian average over the valid rows only."""
    return g.op("Div", [vertical_gaussian(g, g.op("Mul", [value, valid])), g.op("Add", [weight, g.const(1e-6)])])


def down_the_torso(g, valid):
    """[1,1,256,1]: 0 above the waist band, 1 over it and the hips, back to 0 below; 0 without a torso."""
    rows = g.const(np.arange(SIDE, dtype=np.float32).reshape(1, 1, SIDE, 1))
    outside = g.op("Mul", [g.op("Sub", [g.const(1.0), valid]), g.const(1e4)])
    top = g.op("ReduceMin", [g.op("Add", [rows, outside])], keepdims=1)
    bottom = g.op("ReduceMax", [g.op("Sub", [rows, outside])], keepdims=1)
    span = g.op("Sub", [bottom, top])
    t = g.op("Div", [g.op("Sub", [rows, top]), g.op("Max", [span, g.const(1.0)])])
    band = g.op("Mul", [smoothstep(g, t, *RISE), g.op("Sub", [g.const(1.0), smoothstep(g, t, *FALL)])])
    return g.op("Mul", [band, smoothstep(g, span, MIN_TORSO_ROWS, 2 * MIN_TORSO_ROWS)])


def fit():
    g = Graph()
    valid, centre, half_width = torso_rows(g, "skeleton_map")
    weight = vertical_gaussian(g, valid)
    centre = carried(g, centre, valid, weight)
    half_width = carried(g, half_width, valid, weight)
    columns = g.const(np.arange(SIDE, dtype=np.float32).reshape(1, 1, 1, SIDE))
    u = g.op("Div", [g.op("Sub", [columns, centre]), g.op("Max", [half_width, g.const(1.0)])])
    scaled = g.op("Div", [u, g.const(REACH)])
    inside = g.op("Relu", [g.op("Sub", [g.const(1.0), g.op("Mul", [scaled, scaled])])])
    pull = g.op("Mul", [u, g.op("Mul", [inside, inside])])
    amplitude = g.op("Mul", [g.op("Mul", [half_width, down_the_torso(g, valid)]), g.const(STRENGTH / ENGINE_SCALE)])
    from_side = g.op("Min", [columns, g.op("Sub", [g.const(SIDE - 1.0), columns])])
    amplitude = g.op("Mul", [amplitude, smoothstep(g, from_side, *EDGE_FADE)])
    dx = g.op("Mul", [pull, amplitude])
    dy = g.op("Mul", [dx, g.const(0.0)])
    planes = g.op("Concat", [dx, dy], axis=1)
    g.op("Transpose", [planes], "flow", perm=[0, 2, 3, 1])
    inputs = [helper.make_tensor_value_info("image", TensorProto.FLOAT, [1, 3, SIDE, SIDE]),
              helper.make_tensor_value_info("skeleton_map", TensorProto.FLOAT, [1, 13, SIDE, SIDE])]
    outputs = [helper.make_tensor_value_info("flow", TensorProto.FLOAT, [1, SIDE, SIDE, 2])]
    return g.model("measured_body_flow", inputs, outputs,
                   "Measured slimming pull towards the torso's axis from the skeleton's flanks, not a learned flow")
