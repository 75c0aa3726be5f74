"""A measured inpainting in place of a learned one, which no registry here ships: the inpainting contract's
"image" [1,3,512,512] on 0..1 and "mask" [1,1,512,512] (1 = repair) in, the repainted image [1,3,512,512] on
0..255 out.

The hole (the mask widened by one pixel, so that the edge of a removed object, smeared by the engine's
resize to 512, does not leak into the fill) is filled from the pixels around it by a masked pyramid:
going down, each level is a 4 × 4 binomial reduction of the known colours and of their weight; coming
back up, each level keeps its known colour where its weight is high and takes the coarser level's
colour, enlarged bilinearly, where it is low, then relaxes the hole a few Jacobi steps of Laplace's
equation. The fill is thus a smooth membrane that meets the border's colours without a seam and carries
the gradients around the hole into it. On real photos it lands closer to the hidden background than a flat
fill of the border's mean colour; it makes no texture, so a large hole in grass or gravel comes out
smooth."""

import numpy as np
from onnx import TensorProto, helper

from graph_parts import Graph

SIDE = 512
LEVELS = 9  # 512 → 1
WEIGHT_GAIN = 16.0  # a coarse pixel with this reciprocal share of known pixels counts as known
RELAX_STEPS = {0: 32, 1: 16}  # Jacobi steps of the finest levels; 8 on every coarser one


def reduce_kernel(channels):
    """The 4 × 4 binomial kernel (1 3 3 1)/8 in both directions, one per channel (a grouped convolution)."""
    taps = np.array([1, 3, 3, 1], np.float32) / 8
    return np.tile(np.outer(taps, taps).reshape(1, 1, 4, 4), (channels, 1, 1, 1))


def neighbours_kernel():
    """The mean of the four neighbours, one per colour channel."""
    cross = np.array([[0, 1, 0], [1, 0, 1], [0, 1, 0]], np.float32) / 4
    return np.tile(cross.reshape(1, 1, 3, 3), (3, 1, 1, 1))


def blend(g, known, fill, alpha):
    """known · alpha + fill · (1 − alpha)."""
    return g.op("Add", [fill, g.op("Mul", [g.op("Sub", [known, fill]), alpha])])


def fit():
    g = Graph()
    hole = g.op("MaxPool", ["mask"], kernel_shape=[3, 3], pads=[1, 1, 1, 1], strides=[1, 1])
    known = g.op("Sub", [g.const(1.0), g.op("Clip", [hole, g.const(0.0), g.const(1.0)])])
    # Each level holds the known colours premultiplied by their weight, and the weight, as four channels.
    levels = [g.op("Concat", [g.op("Mul", ["image", known]), known], axis=1)]
    reduce = g.const(reduce_kernel(4))
    for _ in range(LEVELS):
        levels.append(g.op("Conv", [levels[-1], reduce], group=4, kernel_shape=[4, 4], pads=[1, 1, 1, 1],
                           strides=[2, 2]))

    def colour_and_weight(level):
        colour_sum, weight = g.ops("Split", [level, g.const([3, 1], np.int64)], 2, axis=1)
        return g.op("Div", [colour_sum, g.op("Max", [weight, g.const(1e-6)])]), weight

    neighbours = g.const(neighbours_kernel())
    edge_pads = g.const([0, 0, 1, 1, 0, 0, 1, 1], np.int64)
    double = g.const([1.0, 1.0, 2.0, 2.0])
    fill, _ = colour_and_weight(levels[-1])
    for depth in range(LEVELS - 1, -1, -1):
        colour, weight = colour_and_weight(levels[depth])
        alpha = weight if depth == 0 else g.op("Clip", [g.op("Mul", [weight, g.const(WEIGHT_GAIN)]), g.const(0.0),
                                                        g.const(1.0)])
        enlarged = g.op("Resize", [fill, "", double], mode="linear", coordinate_transformation_mode="half_pixel")
        fill = blend(g, colour, enlarged, alpha)
        for _ in range(RELAX_STEPS.get(depth, 8)):
            padded = g.op("Pad", [fill, edge_pads], mode="edge")
            fill = blend(g, colour, g.op("Conv", [padded, neighbours], group=3, kernel_shape=[3, 3]), alpha)
    g.op("Mul", [g.op("Clip", [fill, g.const(0.0), g.const(1.0)]), g.const(255.0)], "output")
    inputs = [helper.make_tensor_value_info("image", TensorProto.FLOAT, [1, 3, SIDE, SIDE]),
              helper.make_tensor_value_info("mask", TensorProto.FLOAT, [1, 1, SIDE, SIDE])]
    outputs = [helper.make_tensor_value_info("output", TensorProto.FLOAT, [1, 3, SIDE, SIDE])]
    return g.model("measured_inpaint", inputs, outputs, "Measured masked-pyramid fill, not a learned inpainting")
