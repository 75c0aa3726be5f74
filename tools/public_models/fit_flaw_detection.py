"""Blemishes on the skin of a face crop by the public face mesh network and a spot filter, in place of a
learned detector, which no registry here ships: the detection contract's [1,3,768,768] view on −1..1 in,
[1,1,768,768] logits out (the engine takes their sigmoid and refills what reaches 0.35).

A blemish is a small patch darker or redder than the skin all round it. On four levels of a pyramid of the
view's luminance and redness (red less the mean of green and blue, relative to the brightness), a Gaussian
of a spot's size is compared with the same Gaussian six of the level's pixels away in eight directions, and
the second weakest direction counts: one dark thing beside a blemish (a lid, a shadow) does not hide it,
while a line (a wrinkle, a lash, a frame, a hair) or an edge (the hairline, a cheek's shadow) has two
directions it is not darker than, so it is not taken. The darkness counts relative to the surrounding
brightness, so an exposure leaves it alike. On the two middle levels the darkness is lowered where the
luminance rises unevenly from the spot's middle (half the ring away the values spread): where a wrinkle
ends, bends or crosses another the spot runs on into the line on one side, while a blemish falls off alike
all round. Redness counts only on the two finest levels: a red blemish is small, while a red cast as wide as
the coarser levels see (a flush, the mottling of aged skin, a tinted spectacle lens) is none; a large dark
spot counts on every level. A level's answer counts where the face's skin is and is spread over the spot's
reach, so a spot whose middle lies in the skin is marked whole. The skin searched is the face mesh's oval,
drawn in from its outline, less the eyes and the skin under them, the brows, the nose, the lips and discs
about the corners of the mouth (the folds of a smile), and less what is not of the face's own skin colour
beyond a blemish's size (hair over the forehead, spectacle frames) or not mostly of it around (a beard, a
fringe, whose skin-coloured gaps would otherwise read as spots): a colour model of the mesh's cheeks and
forehead in the view (skin_colour_model.py), so the search follows the light and the white balance. Hair
over the top of the oval drops out by its colour, so the whole forehead up to the hair is searched. Where
the mesh finds no face (the whole photo of the body's pass), nothing is marked.

Blemishes on the nose, the lips, under the eyes, at the hairline, and outside the face (neck, shoulders,
body) are not found; on aged skin the age spots and small bits of the folds seen through spectacle lenses
and of the lines beside and under the mouth are marked too."""

import numpy as np
from onnx import TensorProto, helper

import fit_face_parsing as parts
import fit_skin_seg as skin
import skin_colour_model as colours
import tfjs_graph
from graph_parts import Graph

SIDE = 768
REGION = SIDE // 4  # the skin region is drawn at a quarter of the view's size
LUMA = (0.299, 0.587, 0.114)
LEVELS = 4  # pyramid levels searched, each half the size of the one before
RED_LEVELS = 2  # the finest levels on which redness counts
CORE_SIGMA = 2.0  # the spot's Gaussian on every level, in that level's pixels
RING = 6  # how far around the spot the skin is compared, in the level's pixels
HALF_RING = RING // 2  # where the spot's own slope is read, in the level's pixels
UNEVEN_LEVELS = (1, 2)  # the levels on which an uneven slope lowers the darkness
UNEVENNESS = 0.5  # darkness taken off per unit of that unevenness
SPREAD = 4  # a level's answer is spread over about this many of its pixels
DARKNESS = 0.07  # relative darkness at which a spot is marked in full
REDNESS = 0.04  # redness (relative to the brightness) above the surround's at which a spot is marked in full
GAIN = 12.0  # logit per threshold's worth of response; −0.62 (a probability of 0.35) lies just under it
SKIN_CLOSING = 25  # pixels of the half-size view a hole in the skin's colour may span and still be filled
SKIN_FILL = (0.3, 0.6)  # the closed skin score at which the search fades in
SKIN_AROUND = 12  # half the side of the square of the half-size view whose mean skin score is taken
SKIN_SHARE = (0.55, 0.8)  # that mean at which the search fades in, and is in full
FACE_FLAG = 0.5  # the mesh's face probability below which no face is taken to be in the view
# How far the oval is drawn in and each feature grown, in pixels of the quarter-size region.
OVAL_INSET = 5
MOUTH_CORNER_SHARE = 0.3
# (rows, columns) of the quarter-size region.
FEATURE_MARGIN = {"eye": (8, 6), "brow": (4, 5), "nose": (4, 4), "lips": (4, 3)}
EXCLUDED = {"eye": [parts.EYE_A, parts.EYE_B], "brow": [parts.BROW_A, parts.BROW_B], "nose": [parts.NOSE],
            "lips": [parts.UPPER_LIP, parts.LOWER_LIP, parts.MOUTH_OPENING]}


def gaussian(sigma):
    reach = int(np.ceil(3 * sigma))
    taps = np.exp(-0.5 * (np.arange(-reach, reach + 1) / sigma) ** 2)
    return (taps / taps.sum()).astype(np.float32), reach


def blurred(g, x, sigma):
    """A separable Gaussian of [1,C,H,W] planes, the edges repeated."""
    taps, reach = gaussian(sigma)
    channels = 2  # luminance and redness
    padded = g.op("Pad", [x, g.const([0, 0, reach, reach, 0, 0, reach, reach], np.int64)], mode="edge")
    rows = g.op("Conv", [padded, g.const(np.tile(taps.reshape(1, 1, 1, -1), (channels, 1, 1, 1)))], group=channels)
    return g.op("Conv", [rows, g.const(np.tile(taps.reshape(1, 1, -1, 1), (channels, 1, 1, 1)))], group=channels)


def shifted(g, padded, dx, dy, reach):
    """The window of a plane padded by `reach` that looks `dx`, `dy` away from each pixel."""
    starts = g.const([reach + dy, reach + dx], np.int64)
    ends = g.const([-reach + dy if reach != dy else 2 ** 31 - 1, -reach + dx if reach != dx else 2 ** 31 - 1], np.int64)
    return g.op("Slice", [padded, starts, ends, g.const([2, 3], np.int64)])


def second(g, planes, darkest):
    """The second smallest (or largest) of [1,1,h,w] planes, pixel by pixel: one dark thing beside a spot
    (a lid, a shadow) does not hide it, while a line has two directions along it. Kept by elementwise Min
    and Max over the planes in turn (the first and the second so far), each of which answers one of its
    inputs, so the values are those of a sort, at a fraction of its cost."""
    nearer, further = ("Min", "Max") if darkest else ("Max", "Min")
    first, runner_up = g.op(nearer, list(planes[:2])), g.op(further, list(planes[:2]))
    for plane in planes[2:]:
        runner_up = g.op(nearer, [runner_up, g.op(further, [first, plane])])
        first = g.op(nearer, [first, plane])
    return runner_up


def eight_directions(radius):
    """(dx, dy) `radius` pixels away along the axes and the diagonals."""
    diagonal = int(round(radius / np.sqrt(2)))
    return [(radius, 0), (-radius, 0), (0, radius), (0, -radius), (diagonal, diagonal), (-diagonal, diagonal),
            (diagonal, -diagonal), (-diagonal, -diagonal)]


def uneven_slope(g, padded, brightness):
    """[1,1,h,w] how unevenly the luminance rises from the spot's middle: the spread of the eight values
    half the ring away, relative to `brightness`. A blemish falls off alike all round; where a wrinkle
    ends, bends or crosses another, the core runs on into the line on one side, so that side stays as dark
    as the middle while the others are light."""
    halfway = [g.ops("Split", [shifted(g, padded, dx, dy, RING)], 2, axis=1)[0]
               for dx, dy in eight_directions(HALF_RING)]
    spread = g.op("Sub", [g.op("Max", halfway), g.op("Min", halfway)])
    return g.op("Div", [spread, brightness])


def level_response(g, planes, level):
    """[1,1,h,w]: how far the spot's Gaussian is darker (relative to the brightness) or, on the finest
    levels, redder than the same Gaussian in each of eight directions around it, the weakest direction
    counting, each over its threshold. A line (a wrinkle, a lash, a frame) or an edge (a shadow, the
    hairline) has a direction it is not darker than, so only a patch darker all round is found; on the
    middle levels the darkness is lowered where the slope from the middle is uneven (a line's end or
    bend). The finest level's half ring lies inside the smallest blemishes, where the skin under them
    makes it uneven, and the coarsest one's reaches the features beside a large one, so neither level is
    judged by it."""
    core = blurred(g, planes, CORE_SIGMA)
    padded = g.op("Pad", [core, g.const([0, 0, RING, RING, 0, 0, RING, RING], np.int64)], mode="edge")
    around = [shifted(g, padded, dx, dy, RING) for dx, dy in eight_directions(RING)]
    core_luma, core_red = g.ops("Split", [core], 2, axis=1)
    lumas, reds = zip(*[g.ops("Split", [a], 2, axis=1) for a in around])
    darkest_around = second(g, lumas, darkest=True)
    brightness = g.op("Add", [darkest_around, g.const(0.02)])
    darkness = g.op("Div", [g.op("Sub", [darkest_around, core_luma]), brightness])
    if level in UNEVEN_LEVELS:
        darkness = g.op("Sub", [darkness, g.op("Mul", [uneven_slope(g, padded, brightness), g.const(UNEVENNESS)])])
    dark = g.op("Div", [darkness, g.const(DARKNESS)])
    if level >= RED_LEVELS:
        return dark
    reddest_around = second(g, reds, darkest=False)
    redness = g.op("Div", [g.op("Sub", [core_red, reddest_around]), g.op("Add", [darkest_around, g.const(0.05)])])
    return g.op("Max", [dark, g.op("Div", [redness, g.const(REDNESS)])])


def spot_response(g, rgb, searched):
    """[1,1,768,768] the strongest response over the pyramid's levels, 1 at a threshold; a level's answer
    counts where `searched` allows it and is then spread over the spot's reach at that level, so a spot
    whose middle lies in the skin is marked whole."""
    luma = g.op("Conv", [rgb, g.const(np.array(LUMA, np.float32).reshape(1, 3, 1, 1))])
    red = g.op("Conv", [rgb, g.const(np.array([1.0, -0.5, -0.5], np.float32).reshape(1, 3, 1, 1))])
    planes = g.op("Concat", [luma, red], axis=1)
    responses = []
    for level in range(LEVELS):
        response = level_response(g, planes, level)
        if level:
            response = g.op("Resize", [response, g.const([], base="roi"), g.const([1, 1, 2.0 ** level, 2.0 ** level])],
                            mode="linear")
        responses.append(separable_max(g, g.op("Mul", [response, searched]), SPREAD * 2 ** level + 1))
        planes = g.op("AveragePool", [planes], kernel_shape=[2, 2], strides=[2, 2])
    return g.op("Max", responses)


def eroded(g, plane, inset):
    """The [h,w] plane's minimum over a square of 2·inset + 1."""
    return separable_min(g, parts.as_plane(g, plane), (2 * inset + 1, 2 * inset + 1))


def dilated(g, plane, margin):
    """The [1,1,h,w] plane's maximum over a (2·rows + 1) × (2·columns + 1) box."""
    rows, columns = margin
    return separable_max(g, plane, (2 * rows + 1, 2 * columns + 1))


def mouth_corner(g, points, corner):
    """[1,1,h,w] a disc about a corner of the mouth, a share of the mouth's width across: the folds and
    dimples a smile makes there."""
    a, b = (g.columns(points, [i], axis=0) for i in parts.MOUTH_CORNERS)  # [1,2]
    mouth = g.op("Sub", [b, a])
    radius = g.op("Mul", [g.op("Sqrt", [parts.reduce_sum(g, g.op("Mul", [mouth, mouth]), [1], 0)]),
                          g.const(MOUTH_CORNER_SHARE)])  # [1]
    centre = g.columns(points, [corner], axis=0)
    xs, ys = (g.const((np.arange(REGION, dtype=np.float32) + 0.5)[None, :]),
              g.const((np.arange(REGION, dtype=np.float32) + 0.5)[:, None]))
    dx = g.op("Sub", [xs, g.columns(centre, [0], axis=1)])
    dy = g.op("Sub", [ys, g.columns(centre, [1], axis=1)])
    distance = g.op("Sqrt", [g.op("Add", [g.op("Mul", [dx, dx]), g.op("Mul", [dy, dy])])])
    disc = g.op("Clip", [g.op("Sub", [radius, distance]), g.const(0.0), g.const(1.0)])
    return parts.as_plane(g, disc)


def face_skin(g, points):
    """[1,1,768,768] 0..1 where the face's own skin is, from the mesh points in view pixels."""
    region_points = g.op("Mul", [points, g.const(REGION / SIDE)])
    oval = eroded(g, parts.polygon_coverage(g, region_points, parts.FACE_OVAL, REGION), OVAL_INSET)
    # The parts of one kind are joined first, so each margin is grown once.
    features = [dilated(g, g.op("Max", [parts.as_plane(g, parts.polygon_coverage(g, region_points, contour, REGION))
                                        for contour in contours]), FEATURE_MARGIN[kind])
                for kind, contours in EXCLUDED.items()]
    features += [mouth_corner(g, region_points, corner) for corner in parts.MOUTH_CORNERS]
    skin = g.op("Clip", [g.op("Sub", [oval, g.op("Max", features)]), g.const(0.0), g.const(1.0)])
    return g.op("Resize", [skin, g.const([], base="roi"), g.const([1, 1, SIDE / REGION, SIDE / REGION])], mode="linear")


def skin_coloured(g, rgb, points):
    """[1,1,768,768] 0..1 where the face's own skin colour surrounds the pixel: a colour model of the
    cheeks and forehead of the mesh's `points` (so it follows the light and the white balance) scores each
    pixel, closed over a blemish's reach and held to where most pixels around are of that colour, so hair at
    the hairline, a beard and frames of spectacles drop out while a blemish inside the skin stays in."""
    patches = colours.seed_patches(g, rgb, points, g.const(np.array([[0, 0, SIDE, SIDE]], np.float32)))
    seeds = g.op("Reshape", [g.op("Transpose", [colours.log_colour(g, patches)], perm=[0, 2, 3, 1]),
                             g.const([-1, 3], np.int64)])
    mean, inverse = colours.skin_model(g, seeds, colours.unclipped(g, patches), faces=1)
    score = skin.own_colour_score(g, colours.log_colour(g, rgb), mean, inverse)
    # Closed over a blemish's reach at half the view's size: holes as small as a blemish (the blemish
    # itself) fill in, larger patches of another colour (hair, a beard, a frame's hinge) stay out.
    half = g.op("AveragePool", [score], kernel_shape=[2, 2], strides=[2, 2])
    closed = separable_min(g, separable_max(g, half, SKIN_CLOSING), SKIN_CLOSING)
    gate = skin.clip01(g, g.op("Div", [g.op("Sub", [closed, g.const(SKIN_FILL[0])]), g.const(SKIN_FILL[1] - SKIN_FILL[0])]))
    # The closing also fills the skin-coloured gaps of a beard or a fringe; what is mostly of another
    # colour around a pixel (its mean score) stays out, while a blemish covers too little of it to count.
    side = 2 * SKIN_AROUND + 1
    around = g.op("AveragePool", [half], kernel_shape=[side, side], strides=[1, 1], pads=[SKIN_AROUND] * 4,
                  count_include_pad=0)
    mostly_skin = skin.clip01(g, g.op("Div", [g.op("Sub", [around, g.const(SKIN_SHARE[0])]),
                                              g.const(SKIN_SHARE[1] - SKIN_SHARE[0])]))
    gate = g.op("Mul", [gate, mostly_skin])
    return g.op("Resize", [gate, g.const([], base="roi"), g.const([1, 1, 2.0, 2.0])], mode="linear")


def separable_max(g, x, box):
    """The [1,1,h,w] plane's maximum over a box of (rows, columns) or a square side, as two passes."""
    rows, columns = box if isinstance(box, tuple) else (box, box)
    across = g.op("MaxPool", [x], kernel_shape=[1, columns], pads=[0, columns // 2, 0, columns // 2], strides=[1, 1])
    return g.op("MaxPool", [across], kernel_shape=[rows, 1], pads=[rows // 2, 0, rows // 2, 0], strides=[1, 1])


def separable_min(g, x, box):
    return g.op("Neg", [separable_max(g, g.op("Neg", [x]), box)])


def fit(facemesh_json):
    net = tfjs_graph.convert(facemesh_json, "mesh_in", [1, parts.MESH_SIDE, parts.MESH_SIDE, 3],
                             ["Identity_2", "Identity_1"])
    g = Graph()
    rgb = g.op("Mul", [g.op("Add", ["input", g.const(1.0)]), g.const(0.5)])
    whole_view = g.const(np.array([[0, 0, SIDE, SIDE]], np.float32))
    points, flag = parts.mesh_outputs_in_box(g, rgb, whole_view, net, "mesh/")
    face_found = g.op("Cast", [g.op("Greater", [g.op("ReduceMax", [flag], keepdims=0), g.const(FACE_FLAG)])],
                      to=TensorProto.FLOAT)
    searched = g.op("Mul", [g.op("Mul", [face_skin(g, points), skin_coloured(g, rgb, points)]), face_found])
    # Logits: GAIN at the threshold of a full spot, falling to −GAIN where nothing is searched.
    response = spot_response(g, rgb, searched)
    logits = g.op("Mul", [g.op("Sub", [response, g.const(1.0)]), g.const(GAIN)])
    g.op("Identity", [logits], "logits")
    inputs = [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, SIDE, SIDE])]
    outputs = [helper.make_tensor_value_info("logits", TensorProto.FLOAT, [1, 1, SIDE, SIDE])]
    return g.model("measured_flaw_detection", inputs, outputs,
                   "Skin blemishes by a spot filter inside the face mesh's skin (MIT network), not a learned detector")
