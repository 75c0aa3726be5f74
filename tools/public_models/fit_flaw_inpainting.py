"""A measured flaw refill in place of a learned inpainting network: the flaw-inpainting contract's "image"
[1,3,576,576] in −1..1 (already multiplied by the mask) and "mask" [1,1,576,576] with 1 = keep in, the
refilled tile [1,3,576,576] in −1..1 out.

A push-pull fill: only fully kept pixels are sources (a partly kept rim is refilled like the hole, so the
blemish's own edge does not bleed in). The sources and their weights are averaged down a pyramid of 2 × 2
steps to a single cell; on the way back up every level keeps its own colour as far as its weight reaches and takes
the rest from the bilinearly enlarged coarser level. A hole thus gets the smooth colour of its nearest
surroundings, from the finest level that sees them, with no seam. It does not invent texture: a large hole
comes out flat (the engine puts some of the photo's fine detail back over it)."""

import numpy as np
from onnx import TensorProto, helper

from graph_parts import Graph

SIDE = 576
KEPT = 0.99  # the mask value from which a pixel is a source
SETTLE_ROUNDS = 3  # rounds of 5 × 5 averaging inside the hole after the pyramid
REACH = 4.0  # a level's weight that counts as fully covered, as a multiple of its averaged weight


def fit():
    g = Graph()
    source = g.op("Cast", [g.op("Greater", ["mask", g.const(KEPT)])], to=TensorProto.FLOAT)
    colours = [g.op("Mul", ["image", source])]
    weights = [source]
    sides = [SIDE]
    # Down to a single cell (9, 5, 3, 2, 1 below 18: odd sides keep their last cell), so that a hole larger
    # than a cell of some level still takes the colour of the cells around it and never the zero of −1..1,
    # a grey that large holes at full size came out in.
    while sides[-1] > 1:
        sides.append((sides[-1] + 1) // 2)
        pool = dict(kernel_shape=[2, 2], strides=[2, 2], ceil_mode=1, count_include_pad=0)
        colours.append(g.op("AveragePool", [colours[-1]], **pool))
        weights.append(g.op("AveragePool", [weights[-1]], **pool))
    filled = None
    for side, colour, weight in reversed(list(zip(sides, colours, weights))):
        own = g.op("Div", [colour, g.op("Max", [weight, g.const(1e-6)])])
        reach = g.op("Clip", [g.op("Mul", [weight, g.const(REACH)]), g.const(0.0), g.const(1.0)])
        if filled is None:
            filled = own
            continue
        size = g.const([1, 3, side, side], np.int64)
        coarse = g.op("Resize", [filled, "", "", size], mode="linear")
        filled = g.op("Add", [coarse, g.op("Mul", [reach, g.op("Sub", [own, coarse])])])
    # The pyramid's enlargement pulls some colour from further away into a large hole; a few rounds of
    # averaging inside the hole settle it to the colours of its own border.
    hole = g.op("Sub", [g.const(1.0), source])
    for _ in range(SETTLE_ROUNDS):
        around = g.op("AveragePool", [filled], kernel_shape=[5, 5], pads=[2, 2, 2, 2], count_include_pad=0)
        filled = g.op("Add", [filled, g.op("Mul", [hole, g.op("Sub", [around, filled])])])
    g.op("Clip", [filled, g.const(-1.0), g.const(1.0)], "refill")
    inputs = [helper.make_tensor_value_info("image", TensorProto.FLOAT, [1, 3, SIDE, SIDE]),
              helper.make_tensor_value_info("mask", TensorProto.FLOAT, [1, 1, SIDE, SIDE])]
    outputs = [helper.make_tensor_value_info("refill", TensorProto.FLOAT, [1, 3, SIDE, SIDE])]
    return g.model("measured_flaw_inpainting", inputs, outputs, "Measured push-pull fill, not a learned inpainting")
