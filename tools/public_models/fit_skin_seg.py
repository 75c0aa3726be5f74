"""A measured skin mask in place of a learned one, which no registry here ships: the skin contract's
[H,W,3] on 0..255 (the photo at a long side of 800) in, a skin probability [H,W] in 0..1 out.

The skin's colour is taken from the photo itself (skin_colour_model.py): BlazeFace finds the surest faces, the
face mesh places their cheeks and forehead, and a colour model of those samples scores every pixel by how
far its log-chromaticity lies from the skin's (a Mahalanobis distance, eased inside the faces' ovals,
stricter on the paler side, where beige and pink walls lie) with its luminance within a wide span of the
skin's. The score is averaged over a small window (pores and fine lines fill in), then the eyes, brows and
lips of the seeded faces are cut out. A cast of the light or an exposure moves the skin and everything else
alike, so the mask follows it. A photo without a face falls back to a fixed hue window: its hue, read in the
luminance-relative chroma plane ((R − Y)/Y against (Y − B)/Y), between 30° and 64°, saturation (max − min)/max
between 0.12 and 0.63, luminance above 25, each bound a soft ramp, averaged over 39 pixels and ramped up
from 0.4 to 0.6 (the flaw detection graph reads the same window score)."""

import numpy as np
from onnx import TensorProto, helper

import fit_face_parsing as parts
import skin_colour_model as model
import tfjs_graph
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
# The photo's own skin: the Mahalanobis distance from its chromaticity at which a pixel falls from skin to
# not, its log-luminance about the skin's, and the window that fills pores and fine lines.
CHROMA_IN, CHROMA_OUT = 2.0, 3.0
LUMINANCE_SPAN = (-1.2, 0.8)
LUMINANCE_SPAN_SOFT = 0.3
OWN_WINDOW = 21
OWN_FILL = (0.3, 0.6)
# The features cut out of the seeded faces, each with the half-size pixels across the square it is grown by.
# The eyes' cut reaches past the lids' lashes by more than the engine's blur of the mask, so whitening and
# smoothing do not seep into the whites of the eyes; the lips' edge lies a little beyond the mesh's contour;
# a brow's contour already holds most of its hairs, and the skin between the brow and the lid is skin.
FEATURES = [([parts.EYE_A, parts.EYE_B], 9),
            ([parts.UPPER_LIP, parts.LOWER_LIP, parts.MOUTH_OPENING], 5),
            ([parts.BROW_A, parts.BROW_B], 3)]
OVAL_EASE = 0.4  # the share the distance from the skin's colour is eased by inside a face's oval
SKIN_TO_GREY = (-0.8, 0.6)  # the direction from skin's log chromaticity towards a neutral's
PALER_WEIGHT = 1.6  # how much farther a paler pixel counts than a redder one at the same distance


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


def fixed_window_mask(g, rgb):
    """[1,1,H,W] the mask of the fixed skin hue window, for a photo in which no face is found."""
    score = skin_score(g, rgb)
    return clip01(g, g.op("Div", [g.op("Sub", [box_mean(g, score, WINDOW), g.const(FILL[0])]),
                                  g.const(FILL[1] - FILL[0])]))


def paler_weight(g, colours, mean):
    """[1,1,H,W] PALER_WEIGHT where a pixel's chromaticity lies on the grey side of the skin's (towards
    where a neutral lies from any skin under any light: less red, more blue), else 1: the beige and pink
    walls of a room are skin's hue, only paler."""
    towards_grey = g.const(np.array(SKIN_TO_GREY, np.float32).reshape(1, 2, 1, 1))
    offset = g.op("Sub", [g.op("Slice", [colours, g.const([0], np.int64), g.const([2], np.int64), g.const([1], np.int64)]),
                          g.op("Reshape", [g.columns(mean, [0, 1], axis=1), g.const([1, 2, 1, 1], np.int64)])])
    along = g.op("ReduceSum", [g.op("Mul", [offset, towards_grey]), g.const([1], np.int64)], keepdims=1)
    return g.op("Where", [g.op("Greater", [along, g.const(0.0)]), g.const(PALER_WEIGHT), g.const(1.0)])


def own_colour_score(g, colours, mean, inverse, eased=None):
    """[1,1,H,W] 0..1 per pixel of the [1,3,H,W] log colours: how near its chromaticity and luminance lie to
    the skin model's; `eased`, when given, scales the chromaticity's distance pixel by pixel."""
    distance = g.op("Mul", [model.chroma_distance(g, colours, mean, inverse, axis=1), paler_weight(g, colours, mean)])
    if eased is not None:
        distance = g.op("Mul", [distance, eased])
    chroma = clip01(g, g.op("Div", [g.op("Sub", [g.const(CHROMA_OUT), distance]), g.const(CHROMA_OUT - CHROMA_IN)]))
    luminance = g.op("Sub", [g.columns(colours, [2], axis=1), g.columns(mean, [2], axis=1)])
    return g.op("Mul", [chroma, window(g, luminance, *LUMINANCE_SPAN, LUMINANCE_SPAN_SOFT)])


def own_skin_mask(g, rgb01, mean, inverse, ovals):
    """[1,1,H,W] how near each pixel's chromaticity and luminance lie to the photo's own skin; inside the
    faces' ovals a pixel may lie farther, since skin is what a face is mostly made of."""
    eased = g.op("Sub", [g.const(1.0), g.op("Mul", [ovals, g.const(OVAL_EASE)])])
    score = own_colour_score(g, model.log_colour(g, rgb01), mean, inverse, eased)
    return clip01(g, g.op("Div", [g.op("Sub", [box_mean(g, score, OWN_WINDOW), g.const(OWN_FILL[0])]),
                                  g.const(OWN_FILL[1] - OWN_FILL[0])]))


def half_grid(g, rgb):
    """The ([1,h] rows, [1,1,w] columns) of pixel centres of the [1,3,H,W] photo at half its size."""
    shape = g.op("Shape", [rgb])
    def centres(axis):
        count = g.op("Div", [g.op("Squeeze", [g.op("Slice", [shape, g.const([axis], np.int64), g.const([axis + 1], np.int64)]),
                                              g.const([0], np.int64)]), g.const(2, np.int64)])
        steps = g.op("Range", [g.const(0, np.int64), count, g.const(1, np.int64)])
        return g.op("Add", [g.op("Cast", [steps], to=TensorProto.FLOAT), g.const(0.5)])
    return (g.op("Unsqueeze", [centres(2), g.const([0], np.int64)]),
            g.op("Unsqueeze", [centres(3), g.const([0, 1], np.int64)]))


def drawn_on_faces(g, rgb, meshes, contours, growth):
    """[1,1,H,W] 1 inside the mesh contours of the sure faces, grown over a square of `growth` pixels,
    drawn at half size."""
    grid = half_grid(g, rgb)
    planes = []
    for points, sure in meshes:
        half = g.op("Mul", [points, g.const(0.5)])
        drawn = g.op("Max", [parts.polygon_coverage(g, half, contour, grid=grid) for contour in contours])
        planes.append(g.op("Mul", [drawn, g.op("Squeeze", [sure, g.const([0], np.int64)])]))
    grown = g.op("MaxPool", [parts.as_plane(g, g.op("Max", planes))], kernel_shape=[growth] * 2,
                 pads=[growth // 2] * 4, strides=[1, 1])
    size = g.op("Concat", [g.const([1, 1], np.int64),
                           g.op("Slice", [g.op("Shape", [rgb]), g.const([2], np.int64), g.const([4], np.int64)])], axis=0)
    return g.op("Resize", [grown, "", "", size], mode="linear")


def fit(blazeface_json, facemesh_json):
    blazeface = tfjs_graph.convert(blazeface_json, "input", [1, model.DETECTOR_SIDE, model.DETECTOR_SIDE, 3],
                                   ["Identity", "Identity_1", "Identity_2", "Identity_3"])
    mesh = tfjs_graph.convert(facemesh_json, "mesh_in", [1, parts.MESH_SIDE, parts.MESH_SIDE, 3],
                              ["Identity_2", "Identity_1"])
    g = Graph()
    rgb = g.op("Transpose", [g.op("Unsqueeze", ["input", g.const([0], np.int64)])], perm=[0, 3, 1, 2])
    rgb01 = g.op("Mul", [rgb, g.const(1.0 / 255)])
    boxes, scores = model.surest_faces(g, rgb01, blazeface)
    colours, weights, meshes = model.seed_colours(g, rgb01, boxes, scores, mesh)
    mean, inverse = model.skin_model(g, colours, weights)
    seeded = g.op("Greater", [g.op("ReduceMax", [weights], keepdims=0), g.const(0.5)])
    ovals = drawn_on_faces(g, rgb01, meshes, [parts.FACE_OVAL], 1)
    features = g.op("Max", [drawn_on_faces(g, rgb01, meshes, contours, growth) for contours, growth in FEATURES])
    own = g.op("Mul", [own_skin_mask(g, rgb01, mean, inverse, ovals), g.op("Sub", [g.const(1.0), features])])
    mask = g.op("Where", [seeded, own, fixed_window_mask(g, rgb)])
    g.op("Squeeze", [clip01(g, mask, TOP), g.const([0, 1], np.int64)], "skin")
    inputs = [helper.make_tensor_value_info("input", TensorProto.FLOAT, ["height", "width", 3])]
    outputs = [helper.make_tensor_value_info("skin", TensorProto.FLOAT, ["height", "width"])]
    return g.model("measured_skin", inputs, outputs,
                   "The photo's own skin colour, seeded from the faces BlazeFace and the face mesh find (MIT)")
