"""A measured scene descriptor in place of a learned image embedding, which no registry here ships: the scene
contract's "input" [1,3,224,224] on ImageNet normalisation in, one flat vector out that the scene split
normalises and compares by cosine.

The frame is first white-balanced (each channel scaled so that its mean is the frame's grey), so a warm or
cool light leaves the descriptor as it was, and then levelled: its luminance brought to a fixed mean and
spread, the three channels alike, so an exposure or a contrast curve changes nothing either and only the
backdrop's colour, layout and texture count. Colours are read as luminance and two opponent chroma channels,
the chroma weighed four times. It describes the backdrop and leaves the people out as far as it can: people
stand in the middle and reach the bottom edge, so the colours are read from the top fifth of the frame, above
their heads, and from its left and right bands, and the texture from the top fifth. The vector is made of
blocks, each centred and brought to length 1, then weighted, so a block's cosine counts by its weight squared:
  - soft colour histograms (6 × 6 × 6 bins over luminance and the two chroma channels, each sample shared
    linearly between the two nearest bins) of the top band and of the side bands, as square roots (the
    Bhattacharyya form);
  - the layout: the mean colour of a 4 × 4 grid, as luminance and two opponent chroma channels;
  - the texture: joint histograms of gradient orientation (four doubled-angle bins) and strength (six bins on
    a log scale, against the band's own contrast) of the top band at three scales, as square roots: it tells
    a room of straight edges from fur or foliage of the same colours.
Centring each block on the value a grey, flat frame would have makes unrelated backdrops near orthogonal, so
the split's merge and attach thresholds separate backdrops, while the same backdrop behind other people, at
another framing, exposure or light, stays close."""

import numpy as np
from onnx import TensorProto, helper

from graph_parts import Graph

SIDE = 224
POOL = 4  # the descriptor reads a 56 × 56 copy
SMALL = SIDE // POOL
BINS = 6
TOP_ROWS = 0.2  # the top band: the upper fifth of the frame, above the heads of people standing in it
SIDE_COLUMNS = 0.1  # each side band: a tenth of the width, over the whole height
GRID = 4
MEAN = (0.485, 0.456, 0.406)
STD = (0.229, 0.224, 0.225)
LEVEL_SPREAD = 0.2  # the luminance spread every frame is brought to
LEVEL_FLOOR = 0.02  # keeps a flat frame's noise from being stretched over the whole range
CHROMA_GAIN = 4.0  # how much the two chroma channels weigh against luminance
BALANCE_FLOOR = 1e-3  # keeps a channel that is black over the whole frame from being lifted
TEXTURE_SCALES = (1, 2, 4)  # the top band's texture read at 224, 112 and 56 pixels across
MAGNITUDE_BINS = 6  # gradient strengths, against the band's own contrast, on a log₂ scale ...
MAGNITUDE_LOW = -3.0  # ... from an eighth of it
MAGNITUDE_STEP = 0.75  # ... in steps of three quarters of an octave
CONTRAST_FLOOR = 0.01  # keeps a flat band's noise from reading as strong texture
# Block weights: colour of the top, colour of the sides, layout, texture.
WEIGHTS = (1.0, 1.0, 0.4, 1.0)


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


def sobel_gradients(g, luma):
    """[1,2,h-2,w-2]: the horizontal and vertical Sobel gradients of [1,1,h,w], inside its border."""
    sobel = np.array([[-1, 0, 1], [-2, 0, 2], [-1, 0, 1]], np.float32) / 8
    return g.op("Conv", [luma, g.const(np.stack([sobel, sobel.T]).reshape(2, 1, 3, 3))])


def orientation_shares(g, gx, gy):
    """[1,4,h,w]: each pixel's gradient shared between four orientations (doubled angles 0°, 90°, 180°, 270°:
    edges across, on one diagonal, upright, on the other), summing to 1 where there is a gradient."""
    cos2 = g.op("Sub", [g.op("Mul", [gx, gx]), g.op("Mul", [gy, gy])])  # m² cos 2θ
    sin2 = g.op("Mul", [g.op("Mul", [gx, gy]), g.const(2.0)])  # m² sin 2θ
    bins = g.op("Concat", [g.op("Relu", [cos2]), g.op("Relu", [sin2]), g.op("Relu", [g.op("Neg", [cos2])]),
                           g.op("Relu", [g.op("Neg", [sin2])])], axis=1)
    total = g.op("Add", [g.op("Add", [g.op("Abs", [cos2]), g.op("Abs", [sin2])]), g.const(1e-12)])
    return g.op("Div", [bins, total])


def magnitude_shares(g, gx, gy, contrast):
    """[1,MAGNITUDE_BINS,h,w]: each pixel's gradient strength against `contrast`, on a log₂ scale, shared
    linearly between the two nearest bins."""
    magnitude = g.op("Div", [g.op("Sqrt", [g.op("Add", [g.op("Mul", [gx, gx]), g.op("Mul", [gy, gy])])]), contrast])
    octaves = g.op("Div", [g.op("Log", [g.op("Add", [magnitude, g.const(1e-6)])]), g.const(float(np.log(2.0)))])
    level = g.op("Clip", [g.op("Div", [g.op("Sub", [octaves, g.const(MAGNITUDE_LOW)]), g.const(MAGNITUDE_STEP)]),
                          g.const(0.0), g.const(float(MAGNITUDE_BINS - 1))])
    centres = g.const(np.arange(MAGNITUDE_BINS, dtype=np.float32).reshape(1, MAGNITUDE_BINS, 1, 1))
    return g.op("Relu", [g.op("Sub", [g.const(1.0), g.op("Abs", [g.op("Sub", [level, centres])])])])


def texture_at(g, luma, scale):
    """[1, 4·MAGNITUDE_BINS]: the square-rooted joint histogram of gradient orientation and strength over the
    top band at 1/`scale` of the frame's size, the strength read against the band's own contrast."""
    rows = round(SIDE * TOP_ROWS) // scale * scale
    band = g.op("Slice", [luma, g.const([0], np.int64), g.const([rows], np.int64), g.const([2], np.int64)])
    if scale > 1:
        band = g.op("AveragePool", [band], kernel_shape=[scale, scale], strides=[scale, scale])
    deviation = g.op("Sub", [band, g.op("ReduceMean", [band], axes=[2, 3], keepdims=1)])
    contrast = g.op("Add", [g.op("Sqrt", [g.op("ReduceMean", [g.op("Mul", [deviation, deviation])], axes=[2, 3],
                                                            keepdims=1)]), g.const(CONTRAST_FLOOR)])
    gradients = sobel_gradients(g, band)
    gx, gy = channel(g, gradients, 0), channel(g, gradients, 1)
    pixels = (rows // scale - 2) * (SIDE // scale - 2)
    orientations = g.op("Reshape", [orientation_shares(g, gx, gy), g.const([4, pixels], np.int64)])
    strengths = g.op("Reshape", [magnitude_shares(g, gx, gy, contrast), g.const([MAGNITUDE_BINS, pixels], np.int64)])
    joint = g.op("MatMul", [orientations, g.op("Transpose", [strengths], perm=[1, 0])])  # [4, MAGNITUDE_BINS]
    shares = g.op("Div", [joint, g.const(float(pixels))])
    return g.op("Reshape", [g.op("Sqrt", [g.op("Relu", [shares])]), g.const([1, -1], np.int64)])


def texture(g, rgb):
    """[1, 4·MAGNITUDE_BINS·len(TEXTURE_SCALES)]: the top band's texture at each scale of TEXTURE_SCALES."""
    luma = g.op("Conv", [rgb, g.const(np.full((1, 3, 1, 1), 1 / 3, np.float32))])
    features = g.op("Concat", [texture_at(g, luma, scale) for scale in TEXTURE_SCALES], axis=1)
    return centred_block(g, features, WEIGHTS[3])


def white_balanced(g, rgb):
    """The [1,3,h,w] frame with each channel scaled so that its mean is the frame's grey: a warm or cool
    light, which scales the channels, changes nothing, while a backdrop's colour against the rest of the
    frame is kept."""
    means = g.op("ReduceMean", [rgb], axes=[2, 3], keepdims=1)
    grey = g.op("ReduceMean", [means], axes=[1], keepdims=1)
    gains = g.op("Div", [grey, g.op("Add", [means, g.const(BALANCE_FLOOR)])])
    return g.op("Clip", [g.op("Mul", [rgb, gains]), g.const(0.0), g.const(1.0)])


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
    rgb = white_balanced(g, g.op("Clip", [g.op("Add", [g.op("Mul", ["input", std]), mean]), g.const(0.0),
                                          g.const(1.0)]))
    pixels = levelled(g, g.op("AveragePool", [rgb], kernel_shape=[POOL, POOL], strides=[POOL, POOL]))
    regions = region_weights()
    # The histograms read the opponent channels about mid grey, so that hue is binned as finely as brightness.
    top, sides = colour_histograms(g, g.op("Clip", [opponent(g, pixels, [0.0, 0.5, 0.5]), g.const(0.0), g.const(1.0)]),
                                   regions)
    g.op("Concat", [top, sides, layout(g, pixels), texture(g, rgb)], "descriptor", axis=1)
    size = 2 * BINS ** 3 + 3 * GRID ** 2 + 4 * MAGNITUDE_BINS * len(TEXTURE_SCALES)
    inputs = [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, SIDE, SIDE])]
    outputs = [helper.make_tensor_value_info("descriptor", TensorProto.FLOAT, [1, size])]
    return g.model("measured_scene_descriptor", inputs, outputs,
                   "Measured backdrop colours, layout and texture, not a learned embedding")
