"""A measured skin mask in place of a learned one, which no registry here ships: the skin contract's
[H,W,3] on 0..255 (the photo at a long side of 800) in, a skin probability [H,W] in 0..1 out.

A pixel looks like skin when its hue, read in the luminance-relative chroma plane ((R − Y)/Y against
(Y − B)/Y), lies between 30° and 64° (red-orange to yellow-orange), its saturation (max − min)/max between
0.12 and 0.63 and its luminance is above 25; each bound is a soft ramp. The per-pixel score is then
averaged over a window of 39 pixels (about a twentieth of the photo's long side) and ramped up from 0.4 to
0.6 (and kept just under 1), so wrinkles, pores, thin shadows and spectacle frames inside the skin fill in
while scattered skin-coloured pixels of hair, clothes and backgrounds drop out. Since hue and saturation
are ratios, a darker or brighter copy of a photo gives the same mask down to the luminance floor.

On the real photos of the tests and their darkened and mirrored copies at least 91 % of the face's skin
(the face mesh's oval less eyes, brows and lips) is skin, and at most 7 % of the hair, clothes and
background."""

import numpy as np
from onnx import TensorProto, helper

from graph_parts import Graph

LUMA = (0.299, 0.587, 0.114)
HUE = (30.0, 64.0)  # degrees, from the red axis towards yellow
HUE_SOFT = 4.0
SATURATION = (0.12, 0.63)
SATURATION_SOFT = 0.05
LUMINANCE_FLOOR = 25.0
LUMINANCE_SOFT = 20.0
WINDOW = 39
FILL = (0.4, 0.6)  # window mean where the mask rises from 0 to 1
# The mask's top. The engine reads a blurred sample above 1 as a 0..255 value, and a blur of a plateau of
# exact ones rounds a little above 1 here and there; kept under 1, skin stays skin.
TOP = 0.99


def clip01(g, x, top=1.0):
    return g.op("Clip", [x, g.const(0.0), g.const(top)])


def window(g, x, low, high, soft):
    """1 inside low..high, falling to 0 over `soft` across either bound."""
    inside = g.op("Min", [g.op("Sub", [x, g.const(low)]), g.op("Sub", [g.const(high), x])])
    return clip01(g, g.op("Add", [g.op("Div", [inside, g.const(soft)]), g.const(0.5)]))


def hue_degrees(g, rgb, luma):
    """The hue in the luminance-relative chroma plane; −90 where the red chroma is not positive (no skin
    hue lies there)."""
    r, _, b = g.ops("Split", [rgb], 3, axis=1)
    scale = g.op("Add", [luma, g.const(1.0)])
    red = g.op("Div", [g.op("Sub", [r, luma]), scale])
    yellow = g.op("Div", [g.op("Sub", [luma, b]), scale])
    angle = g.op("Atan", [g.op("Div", [yellow, g.op("Max", [red, g.const(1e-6)])])])
    degrees = g.op("Mul", [angle, g.const(180.0 / np.pi)])
    return g.op("Where", [g.op("Greater", [red, g.const(0.0)]), degrees, g.const(-90.0)])


def box_mean(g, x, side):
    """The mean over a side × side window, edges averaging only what lies inside the photo."""
    half = side // 2
    rows = g.op("AveragePool", [x], kernel_shape=[1, side], pads=[0, half, 0, half], count_include_pad=0)
    return g.op("AveragePool", [rows], kernel_shape=[side, 1], pads=[half, 0, half, 0], count_include_pad=0)


def skin_score(g, rgb):
    """[1,1,H,W] 0..1 per pixel of [1,3,H,W] on 0..255: how skin-like its hue, saturation and luminance are."""
    luma = g.op("Conv", [rgb, g.const(np.array(LUMA, np.float32).reshape(1, 3, 1, 1))])
    brightest = g.op("ReduceMax", [rgb], axes=[1], keepdims=1)
    darkest = g.op("ReduceMin", [rgb], axes=[1], keepdims=1)
    saturation = g.op("Div", [g.op("Sub", [brightest, darkest]), g.op("Add", [brightest, g.const(1.0)])])
    lit = clip01(g, g.op("Div", [g.op("Sub", [luma, g.const(LUMINANCE_FLOOR)]), g.const(LUMINANCE_SOFT)]))
    return g.op("Mul", [g.op("Mul", [window(g, hue_degrees(g, rgb, luma), *HUE, HUE_SOFT),
                                     window(g, saturation, *SATURATION, SATURATION_SOFT)]), lit])


def fit():
    g = Graph()
    rgb = g.op("Transpose", [g.op("Unsqueeze", ["input", g.const([0], np.int64)])], perm=[0, 3, 1, 2])
    score = skin_score(g, rgb)
    filled = g.op("Div", [g.op("Sub", [box_mean(g, score, WINDOW), g.const(FILL[0])]), g.const(FILL[1] - FILL[0])])
    g.op("Squeeze", [clip01(g, filled, TOP), g.const([0, 1], np.int64)], "skin")
    inputs = [helper.make_tensor_value_info("input", TensorProto.FLOAT, ["height", "width", 3])]
    outputs = [helper.make_tensor_value_info("skin", TensorProto.FLOAT, ["height", "width"])]
    return g.model("measured_skin", inputs, outputs, "Measured skin hue, saturation and luminance, not a learned mask")
