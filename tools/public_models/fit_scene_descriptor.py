"""A measured scene descriptor in place of a learned image embedding, which no registry here ships: the scene
contract's "input" [1,3,224,224] on ImageNet normalisation in, one flat vector out that the scene split
normalises and compares by cosine.

The frame is first levelled: its luminance brought to a fixed mean and spread, the three channels alike, so
an exposure or a contrast curve leaves the descriptor as it was and only the backdrop's colour, layout and
texture count. Colours are read as luminance and two opponent chroma channels, the chroma weighed twice.
It describes the backdrop and leaves the people out as far as it can: people stand in the middle and reach
the bottom edge, so the colours are read from the top of the frame and from its left and right bands. The
vector is made of blocks, each centred and brought to length 1, then weighted, so a block's cosine counts by
its weight squared:
  - soft colour histograms (6 × 6 × 6 bins over luminance and the two chroma channels, each sample shared linearly between the two nearest
    bins) of the top band and of the side bands, as square roots (the Bhattacharyya form);
  - the layout: the mean colour of a 4 × 4 grid, as luminance and two opponent chroma channels;
  - the texture: gradient energy of the top and side bands by orientation (four doubled-angle bins) and its
    strength.
Centring each block on the value a grey, flat frame would have makes unrelated backdrops near orthogonal, so
the split's merge and attach thresholds separate backdrops, while the same backdrop behind other people, at
another framing or exposure, stays close."""

import numpy as np
from onnx import TensorProto, helper

from graph_parts import Graph

SIDE = 224
POOL = 4  # the descriptor reads a 56 × 56 copy
SMALL = SIDE // POOL
BINS = 6
TOP_ROWS = 0.35  # the top band: the upper 35 % of the frame
SIDE_COLUMNS = 0.18  # each side band: 18 % of the width, over the whole height
GRID = 4
MEAN = (0.485, 0.456, 0.406)
STD = (0.229, 0.224, 0.225)
LEVEL_SPREAD = 0.2  # the luminance spread every frame is brought to
LEVEL_FLOOR = 0.02  # keeps a flat frame's noise from being stretched over the whole range
CHROMA_GAIN = 2.0  # how much the layout's two chroma channels weigh against its luminance
STRENGTH_HALF = 2e-3  # the gradient energy at which the texture's strength reads one half
# Block weights: colour of the top, colour of the sides, layout, texture.
WEIGHTS = (1.0, 1.0, 0.8, 0.5)


def region_weights():
    """[SMALL², 2]: each column the top band's or the side bands' pixels, summing to 1."""
    rows, cols = np.mgrid[0:SMALL, 0:SMALL]
    top = rows < round(SMALL * TOP_ROWS)
    band = round(SMALL * SIDE_COLUMNS)
    sides = (cols < band) | (cols >= SMALL - band)
    masks = np.stack([top.ravel(), sides.ravel()], axis=1).astype(np.float32)
    return masks / masks.sum(axis=0, keepdims=True)


def unit(g, x, axis=-1):
    """x divided by its length along `axis`."""
    length = g.op("Sqrt", [g.op("Add", [g.op("ReduceSum", [g.op("Mul", [x, x]), g.const([axis], np.int64)], keepdims=1),
                                        g.const(1e-12)])])
    return g.op("Div", [x, length])


def centred_block(g, x, weight):
    """A [1, k] block minus its mean, at length `weight`."""
    centred = g.op("Sub", [x, g.op("ReduceMean", [x], axes=[1], keepdims=1)])
    return g.op("Mul", [unit(g, centred), g.const(weight)])


def channel(g, x, index):
    return g.op("Gather", [x, g.const([index], np.int64)], axis=1)


def colour_histograms(g, pixels, regions):
    """[1, 2·BINS³]: the square-rooted soft histograms of the two regions."""
    centres = g.const(np.arange(BINS, dtype=np.float32).reshape(1, 1, BINS, 1))
    flat = g.op("Reshape", [pixels, g.const([1, 3, 1, SMALL * SMALL], np.int64)])
    distance = g.op("Abs", [g.op("Sub", [g.op("Mul", [flat, g.const(float(BINS - 1))]), centres])])
    share = g.op("Relu", [g.op("Sub", [g.const(1.0), distance])])  # [1, 3, BINS, P]
    r = g.op("Reshape", [channel(g, share, 0), g.const([BINS, 1, 1, -1], np.int64)])
    gr = g.op("Reshape", [channel(g, share, 1), g.const([1, BINS, 1, -1], np.int64)])
    b = g.op("Reshape", [channel(g, share, 2), g.const([1, 1, BINS, -1], np.int64)])
    joint = g.op("Reshape", [g.op("Mul", [g.op("Mul", [r, gr]), b]), g.const([BINS ** 3, -1], np.int64)])
    histograms = g.op("Sqrt", [g.op("Relu", [g.op("MatMul", [joint, g.const(regions)])])])  # [BINS³, 2]
    top = g.op("Reshape", [g.op("Gather", [histograms, g.const([0], np.int64)], axis=1), g.const([1, -1], np.int64)])
    sides = g.op("Reshape", [g.op("Gather", [histograms, g.const([1], np.int64)], axis=1), g.const([1, -1], np.int64)])
    return centred_block(g, top, WEIGHTS[0]), centred_block(g, sides, WEIGHTS[1])


def opponent(g, x, offsets):
    """[1,3,h,w] luminance and two opponent chroma channels (red against green, yellow against blue), the
    chroma CHROMA_GAIN times stronger, plus `offsets`: the backdrop's colour weighs as much as its brightness."""
    matrix = np.array([[1 / 3, 1 / 3, 1 / 3], [1.0, -1.0, 0.0], [0.5, 0.5, -1.0]], np.float32)
    matrix[1:] *= CHROMA_GAIN
    return g.op("Conv", [x, g.const(matrix.reshape(3, 3, 1, 1)), g.const(offsets)])


def layout(g, pixels):
    """[1, 3·GRID²]: luminance and two opponent chroma channels of each grid cell, about mid grey."""
    cells = g.op("AveragePool", [pixels], kernel_shape=[SMALL // GRID] * 2, strides=[SMALL // GRID] * 2)
    colours = opponent(g, cells, [-0.5, 0.0, 0.0])
    flat = g.op("Reshape", [colours, g.const([1, -1], np.int64)])
    return g.op("Mul", [unit(g, flat), g.const(WEIGHTS[2])])


def texture(g, pixels, regions):
    """[1, 10]: per region the gradient energy in four orientation bins and its overall strength."""
    luma = g.op("Conv", [pixels, g.const(np.full((1, 3, 1, 1), 1 / 3, np.float32))])
    sobel = np.array([[-1, 0, 1], [-2, 0, 2], [-1, 0, 1]], np.float32) / 8
    kernels = np.stack([sobel, sobel.T]).reshape(2, 1, 3, 3)
    gradients = g.op("Conv", [luma, g.const(kernels)], pads=[1, 1, 1, 1])
    gx, gy = channel(g, gradients, 0), channel(g, gradients, 1)
    cos2 = g.op("Sub", [g.op("Mul", [gx, gx]), g.op("Mul", [gy, gy])])  # m² cos 2θ
    sin2 = g.op("Mul", [g.op("Mul", [gx, gy]), g.const(2.0)])  # m² sin 2θ
    bins = g.op("Concat", [g.op("Relu", [cos2]), g.op("Relu", [sin2]), g.op("Relu", [g.op("Neg", [cos2])]),
                           g.op("Relu", [g.op("Neg", [sin2])])], axis=1)
    energy = g.op("Reshape", [bins, g.const([4, SMALL * SMALL], np.int64)])
    per_region = g.op("MatMul", [energy, g.const(regions)])  # [4, 2]
    total = g.op("ReduceSum", [per_region, g.const([0], np.int64)], keepdims=1)
    shares = g.op("Sqrt", [g.op("Div", [per_region, g.op("Add", [total, g.const(1e-8)])])])
    strength = g.op("Div", [total, g.op("Add", [total, g.const(STRENGTH_HALF)])])  # 0 for flat, 1 for busy
    features = g.op("Reshape", [g.op("Concat", [g.op("Mul", [shares, strength]), strength], axis=0),
                                g.const([1, -1], np.int64)])
    return centred_block(g, features, WEIGHTS[3])


def levelled(g, pixels):
    """The [1,3,h,w] pixels with the frame's luminance brought to a mean of one half and a spread of LEVEL_SPREAD,
    the three channels alike: an exposure or a contrast curve of the whole frame changes nothing, while the
    differences between the channels (the backdrop's colour) are kept in proportion."""
    luma = g.op("ReduceMean", [pixels], axes=[1], keepdims=1)
    mean = g.op("ReduceMean", [luma], axes=[2, 3], keepdims=1)
    deviation = g.op("Sub", [luma, mean])
    spread = g.op("Sqrt", [g.op("ReduceMean", [g.op("Mul", [deviation, deviation])], axes=[2, 3], keepdims=1)])
    gain = g.op("Div", [g.const(LEVEL_SPREAD), g.op("Add", [spread, g.const(LEVEL_FLOOR)])])
    return g.op("Clip", [g.op("Add", [g.op("Mul", [g.op("Sub", [pixels, mean]), gain]), g.const(0.5)]),
                         g.const(0.0), g.const(1.0)])


def fit():
    g = Graph()
    std = g.const(np.array(STD, np.float32).reshape(1, 3, 1, 1))
    mean = g.const(np.array(MEAN, np.float32).reshape(1, 3, 1, 1))
    rgb = g.op("Clip", [g.op("Add", [g.op("Mul", ["input", std]), mean]), g.const(0.0), g.const(1.0)])
    pixels = levelled(g, g.op("AveragePool", [rgb], kernel_shape=[POOL, POOL], strides=[POOL, POOL]))
    regions = region_weights()
    # The histograms read the opponent channels about mid grey, so that hue is binned as finely as brightness.
    top, sides = colour_histograms(g, g.op("Clip", [opponent(g, pixels, [0.0, 0.5, 0.5]), g.const(0.0), g.const(1.0)]),
                                   regions)
    g.op("Concat", [top, sides, layout(g, pixels), texture(g, pixels, regions)], "descriptor", axis=1)
    size = 2 * BINS ** 3 + 3 * GRID ** 2 + 10
    inputs = [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, SIDE, SIDE])]
    outputs = [helper.make_tensor_value_info("descriptor", TensorProto.FLOAT, [1, size])]
    return g.model("measured_scene_descriptor", inputs, outputs,
                   "Measured backdrop colours, layout and texture, not a learned embedding")
