"""A measured skin retouch in place of a learned generator: the portrait-generator contract's
[1,3,512,512] on (v/255 − 0.5)·2 in, a soft-light layer [1,3,512,512] in 0..1 out (0.5 leaves a pixel as
it is).

The wanted result is the region after an edge-preserving smoothing: a guided filter of each channel by
itself over 11 × 11 boxes, which flattens what varies less than its ε (pores, fine wrinkles, grain) and
keeps what varies more (eyes, brows, lips, hair, the face's outline). Where the wider 21 × 21 neighbourhood
varies strongly the pixel is kept as it is, so that features keep their fine detail. The layer is the
soft-light value that turns each pixel into that result: with the pixel x and the result t,
2·b·x + (1 − 2·b)·x² = t gives b = (t − x²) / (2·x·(1 − x)), clipped to 0..1, which cannot reach a target
at pure black or white (those pixels stay as they are)."""

import numpy as np
from onnx import TensorProto, helper

from graph_parts import Graph

SIDE = 512
RADIUS = 6  # the guided filter's box radius in model pixels
EPSILON = 0.06 ** 2  # variance below which detail is flattened
FEATURE_RADIUS = 10  # the wider box whose variance marks a feature
SKIN_CR = (0.52, 0.68)  # a skin-like local Cr, Cb and least luminance; outside, the pixel is kept
SKIN_CB = (0.30, 0.52)
SKIN_LUMA = 0.15
SKIN_RAMP = 0.03  # how far outside those ranges the pixel is kept entirely
FEATURE_VARIANCE = (0.02, 0.04)  # from this variance the pixel is kept more, fully at the second


def box(g, x, radius):
    side = 2 * radius + 1
    return g.op("AveragePool", [x], kernel_shape=[side, side], pads=[radius] * 4, count_include_pad=0)


def variance(g, x, mean, radius):
    return g.op("Relu", [g.op("Sub", [box(g, g.op("Mul", [x, x]), radius), g.op("Mul", [mean, mean])])])


def ramp(g, value, low, high):
    return g.op("Clip", [g.op("Div", [g.op("Sub", [value, g.const(low)]), g.const(high - low)]), g.const(0.0),
                         g.const(1.0)])


def wide_variance(g, x):
    """The largest channel variance over the wider box."""
    wide = variance(g, x, box(g, x, FEATURE_RADIUS), FEATURE_RADIUS)
    return g.op("ReduceMax", [wide], axes=[1], keepdims=1)


def off_skin(g, x):
    """0 for a skin-like local colour (Cr, Cb and luminance in range), up to 1 a full ramp outside."""
    def channel(weights, offset):
        return g.op("Add", [g.op("Conv", [x, g.const(np.array(weights, np.float32).reshape(1, 3, 1, 1))]), g.const(offset)])
    cr = channel([0.5, -0.4187, -0.0813], 0.5)
    cb = channel([-0.1687, -0.3313, 0.5], 0.5)
    luma = channel([0.299, 0.587, 0.114], 0.0)
    outside = [g.op("Relu", [g.op("Sub", [cr, g.const(SKIN_CR[1])])]), g.op("Relu", [g.op("Sub", [g.const(SKIN_CR[0]), cr])]),
               g.op("Relu", [g.op("Sub", [cb, g.const(SKIN_CB[1])])]), g.op("Relu", [g.op("Sub", [g.const(SKIN_CB[0]), cb])]),
               g.op("Relu", [g.op("Sub", [g.const(SKIN_LUMA), luma])])]
    return g.op("Clip", [g.op("Mul", [g.op("Sum", outside), g.const(1.0 / SKIN_RAMP)]), g.const(0.0), g.const(1.0)])


def fit():
    g = Graph()
    x = g.op("Mul", [g.op("Add", ["input", g.const(1.0)]), g.const(0.5)])
    mean = box(g, x, RADIUS)
    gain = g.op("Div", [variance(g, x, mean, RADIUS), g.op("Add", [variance(g, x, mean, RADIUS), g.const(EPSILON)])])
    offset = g.op("Sub", [mean, g.op("Mul", [gain, mean])])
    smoothed = g.op("Add", [g.op("Mul", [box(g, gain, RADIUS), x]), box(g, offset, RADIUS)])
    keep = g.op("Max", [ramp(g, wide_variance(g, x), *FEATURE_VARIANCE), off_skin(g, box(g, x, 2))])
    target = g.op("Add", [smoothed, g.op("Mul", [keep, g.op("Sub", [x, smoothed])])])
    square = g.op("Mul", [x, x])
    reach = g.op("Mul", [g.op("Mul", [x, g.op("Sub", [g.const(1.0), x])]), g.const(2.0)])
    layer = g.op("Div", [g.op("Sub", [target, square]), g.op("Max", [reach, g.const(1e-4)])])
    # Where x is 0 or 1 no layer reaches the target: 0.5 keeps the pixel.
    usable = g.op("Cast", [g.op("Greater", [reach, g.const(1e-4)])], to=TensorProto.FLOAT)
    layer = g.op("Add", [g.op("Mul", [usable, g.op("Sub", [layer, g.const(0.5)])]), g.const(0.5)])
    g.op("Clip", [layer, g.const(0.0), g.const(1.0)], "layer")
    inputs = [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, SIDE, SIDE])]
    outputs = [helper.make_tensor_value_info("layer", TensorProto.FLOAT, [1, 3, SIDE, SIDE])]
    return g.model("measured_portrait_generator", inputs, outputs, "Measured guided-filter skin retouch, not a learned one")
