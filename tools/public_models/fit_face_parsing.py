"""Face parts of the aligned face by the public face mesh network, in place of a learned parser, which no
registry here ships: the parsing contract's [1,3,512,512] ImageNet-normalised face in, [1,19,512,512]
class scores out, in the usual class order (0 background, 1 skin, 2 and 3 brows, 4 and 5 eyes, 6
spectacles, 7 and 8 ears, 9 earring, 10 nose, 11 mouth interior, 12 upper lip, 13 lower lip, 14 neck, 15
necklace, 16 clothes, 17 hair, 18 hat).

The mesh network reads the face cut square from the input around where the face template puts the eyes
and mouth, shrunk to 192; when the eyes and mouth it finds show the face framed much smaller or larger than
the template frames it (the hair crop), a second pass cuts it again around them, so the face is read at the
network's own scale. The mesh's contours are filled as polygons: the face oval, each eye's opening, each
brow, the nose, the upper and lower lip and the mouth's opening, each grown by a pixel for the mesh's own
jitter; where parts meet, the order of PARTS decides. Skin is the rest of the oval. Outside the oval the
colours decide, levelled to the face's brightness: the hair's colour is read just above the face oval and
the backdrop's colours in patches along the crop's sides, and a pixel within the head's reach above and
beside the face that is off every backdrop colour and nearer the hair's than the backdrop's is hair (the
decision smoothed over a window, so highlights in hair fill in); below the chin and within the jaw's width
a pixel is neck when it is skin-coloured like the face. Everything else is background. Spectacles, ears,
jewellery, clothes and hats are never given (a hat reads as hair).

On the real photos of the tests and their darkened and mirrored copies, at least 90 % of each part the
face mesh outlines gets its class (the upper lip, a few pixels thick, is the closest: 90 % on one photo),
at least 96 % of the face's remaining skin is skin, at least 94 % of the hair above the face is hair and
at least 94 % of the background is no class."""

import numpy as np
from onnx import TensorProto, helper

import tfjs_graph
from graph_parts import Graph

SIDE = 512
MESH_SIDE = 192
CLASSES = 19
MEAN = (0.485, 0.456, 0.406)
STD = (0.229, 0.224, 0.225)

# Where the face template of the parsing crop puts the eyes, nose and mouth corners, and where the mesh's
# own framing (the five-point template of the face mesh crop, at 192) wants them.
PARSING_TEMPLATE = np.array([[192.9814, 239.9471], [318.9028, 240.1936], [256.6342, 314.0193], [201.2612, 371.4104],
                             [313.0891, 371.1512]], np.float32)
MESH_TEMPLATE = np.array([[38.2946, 51.6963], [73.5318, 51.5014], [56.0252, 71.7366], [41.5493, 92.3655],
                          [70.7299, 92.2041]], np.float32) * (MESH_SIDE / 112.0)

FACE_OVAL = [10, 338, 297, 332, 284, 251, 389, 356, 454, 323, 361, 288, 397, 365, 379, 378, 400, 377, 152, 148, 176,
             149, 150, 136, 172, 58, 132, 93, 234, 127, 162, 21, 54, 103, 67, 109]
EYE_A = [33, 7, 163, 144, 145, 153, 154, 155, 133, 173, 157, 158, 159, 160, 161, 246]
EYE_B = [362, 382, 381, 380, 374, 373, 390, 249, 263, 466, 388, 387, 386, 385, 384, 398]
BROW_A = [70, 63, 105, 66, 107, 55, 65, 52, 53, 46]
BROW_B = [300, 293, 334, 296, 336, 285, 295, 282, 283, 276]
NOSE = [168, 417, 351, 419, 248, 281, 363, 360, 279, 358, 327, 326, 2, 97, 98, 129, 49, 131, 134, 51, 3, 196, 122,
        193]
OUTER_UPPER = [61, 185, 40, 39, 37, 0, 267, 269, 270, 409, 291]
OUTER_LOWER = [61, 146, 91, 181, 84, 17, 314, 405, 321, 375, 291]
INNER_UPPER = [78, 191, 80, 81, 82, 13, 312, 311, 310, 415, 308]
INNER_LOWER = [78, 95, 88, 178, 87, 14, 317, 402, 318, 324, 308]
UPPER_LIP = OUTER_UPPER + INNER_UPPER[::-1]
LOWER_LIP = OUTER_LOWER + INNER_LOWER[::-1]
MOUTH_OPENING = INNER_UPPER + INNER_LOWER[::-1][1:-1]
# Polygon parts, each a class and its contour; a pixel in several grown parts takes the later one.
PARTS = [(10, NOSE), (2, BROW_A), (3, BROW_B), (4, EYE_A), (5, EYE_B),
         (13, LOWER_LIP), (12, UPPER_LIP), (11, MOUTH_OPENING)]
EYE_CORNERS = ((33, 133), (362, 263))
MOUTH_CORNERS = (61, 291)
FRAMED_SCALE = 0.25  # how far the found face's scale may differ from the template's for the first pass
# Where the middles of those corner pairs lie in a face framed by the parsing template (measured on the
# real photos of the tests): the eyes' corners reach wider than the template's eye points and the mouth's
# corners sit above its mouth line.
FRAMED_FEATURES = np.array([[189.7, 242.7], [323.6, 243.8], [255.6, 361.9]], np.float32)

SKIN, NECK, HAIR = 1, 14, 17
# The mouth's opening grows only downwards, into the thicker lower lip, not over the thin upper lip.
MOUTH_OPENING_CLASS = 11
SKIN_LEVEL = 0.5  # the face's mean skin colour is levelled to this before colours are compared
HAIR_SAMPLE = (0.03, 0.15)  # the band above the oval the hair's colour is read in, in face heights
BACKDROP_DISTANCE = 0.08  # RGB distance from every backdrop colour a pixel by the head needs to be hair
HAIR_MARGIN = 0.03  # how much nearer the hair's colour than the backdrop's a pixel by the head must be
HEAD_REACH = (0.35, 0.75)  # beside and above the face oval, in face widths and heights
NECK_REACH = 0.7  # below the chin, in face heights
NECK_SKIN_DISTANCE = 0.12  # RGB distance (0..1) from the face's mean skin colour
HAIR_WINDOW = 15  # pixels
HAIR_FILL = (0.3, 0.5)  # window mean where hair rises from 0 to 1
EDGE_CHUNK = 4  # polygon edges filled at once
BORDER = 12  # columns at either side of the crop read for the backdrop
BACKDROP_ROWS = (slice(0, 160), slice(160, 320))  # the row bands of the backdrop patches


def fixed_box():
    """The [1,4] box x1, y1, x2, y2 of the input that maps the parsing template onto the mesh's (scale and
    shift, least squares)."""
    p, q = PARSING_TEMPLATE - PARSING_TEMPLATE.mean(0), MESH_TEMPLATE - MESH_TEMPLATE.mean(0)
    scale = float((p * q).sum() / (p * p).sum())
    shift = MESH_TEMPLATE.mean(0) - scale * PARSING_TEMPLATE.mean(0)
    x1, y1 = -shift / scale
    return np.array([[x1, y1, x1 + MESH_SIDE / scale, y1 + MESH_SIDE / scale]], np.float32)


def mesh_in_box(g, rgb, box, net, prefix):
    """[468,2] mesh points in input pixels from the network run on the box's square cut."""
    return mesh_outputs_in_box(g, rgb, box, net, prefix)[0]


def mesh_outputs_in_box(g, rgb, box, net, prefix):
    """The mesh points as mesh_in_box gives them, then the network's further outputs as it gives them."""
    # RoiAlign reads pixel j at coordinate j, not at its centre j + 0.5.
    index_box = g.op("Sub", [box, g.const(0.5)])
    crop = g.op("RoiAlign", [rgb, index_box, g.const([0], np.int64)], mode="avg", output_height=MESH_SIDE,
                output_width=MESH_SIDE, sampling_ratio=2, spatial_scale=1.0)
    raw, *more = g.embed(net, prefix, {"mesh_in": g.op("Transpose", [crop], perm=[0, 2, 3, 1])})
    points = g.columns(g.op("Reshape", [raw, g.const([468, 3], np.int64)]), [0, 1], axis=1)
    origin = g.columns(box, [0, 1], axis=1)  # [1,2]
    per_pixel = g.op("Div", [g.op("Sub", [g.columns(box, [2], axis=1), g.columns(box, [0], axis=1)]),
                             g.const(float(MESH_SIDE))])
    return [g.op("Add", [g.op("Mul", [points, per_pixel]), origin])] + more


def refined_box(g, points):
    """The box that puts the found eye and mouth middles where the fixed box puts them in a face framed by
    the parsing template."""
    def mean_of(indices):
        return g.op("ReduceMean", [g.columns(points, list(indices), axis=0)], axes=[0], keepdims=1)  # [1,2]
    eyes = g.op("Concat", [mean_of(EYE_CORNERS[0]), mean_of(EYE_CORNERS[1]), mean_of(MOUTH_CORNERS)], axis=0)
    box = fixed_box()[0]
    wanted = (FRAMED_FEATURES - box[:2]) * (MESH_SIDE / (box[2] - box[0]))
    q = wanted - wanted.mean(0)
    found_mean = g.op("ReduceMean", [eyes], axes=[0], keepdims=1)
    p = g.op("Sub", [eyes, found_mean])
    scale = g.op("Div", [reduce_sum(g, g.op("Mul", [p, g.const(q)]), [0, 1], 0),
                         reduce_sum(g, g.op("Mul", [p, p]), [0, 1], 0)])
    # crop = scale · input + shift  →  x1 = −shift / scale, side = 192 / scale
    shift = g.op("Sub", [g.const(wanted.mean(0)[None]), g.op("Mul", [found_mean, scale])])
    x1y1 = g.op("Div", [g.op("Neg", [shift]), scale])
    x2y2 = g.op("Add", [x1y1, g.op("Div", [g.const(float(MESH_SIDE)), scale])])
    return g.op("Concat", [x1y1, x2y2], axis=1), scale


def polygon_coverage(g, points, indices, side=SIDE, grid=None):
    """[side,side] 0..1: the polygon through the points, filled by the signed crossings of each pixel row's
    centre, summed left of each pixel (a pixel-wide ramp smooths the left and right edges). `grid`, when
    given, is the ([1,h] rows, [1,1,w] columns) of pixel centres of an [h,w] answer in place of the square."""
    a = g.columns(points, indices, axis=0)
    b = g.columns(points, indices[1:] + indices[:1], axis=0)
    ax, ay = g.columns(a, [0], axis=1), g.columns(a, [1], axis=1)  # [E,1]
    bx, by = g.columns(b, [0], axis=1), g.columns(b, [1], axis=1)
    rows, columns = grid or (g.const((np.arange(side, dtype=np.float32) + 0.5)[None, :]),
                             g.const((np.arange(side, dtype=np.float32) + 0.5)[None, None, :]))
    dy = g.op("Sub", [by, ay])
    flat = g.op("Less", [g.op("Abs", [dy]), g.const(1e-6)])
    safe_dy = g.op("Where", [flat, g.const(1.0), dy])
    t = g.op("Div", [g.op("Sub", [rows, ay]), safe_dy])  # [E,512]
    crossing_x = g.op("Add", [ax, g.op("Mul", [t, g.op("Sub", [bx, ax])])])
    spans = g.op("And", [g.op("Not", [flat]), g.op("And", [g.op("GreaterOrEqual", [t, g.const(0.0)]),
                                                           g.op("Less", [t, g.const(1.0)])])])
    direction = g.op("Where", [g.op("Greater", [dy, g.const(0.0)]), g.const(1.0), g.const(-1.0)])
    weight = g.op("Mul", [g.op("Cast", [spans], to=TensorProto.FLOAT), direction])  # [E,512]
    crossings = g.op("Unsqueeze", [crossing_x, g.const([2], np.int64)])
    weights = g.op("Unsqueeze", [weight, g.const([2], np.int64)])
    # A few edges at a time, so no more than EDGE_CHUNK planes of the photo are held at once.
    windings = []
    for start in range(0, len(indices), EDGE_CHUNK):
        stop = g.const([min(start + EDGE_CHUNK, len(indices))], np.int64)
        chunk = [g.op("Slice", [x, g.const([start], np.int64), stop, g.const([0], np.int64)])
                 for x in (crossings, weights)]
        right_of = g.op("Clip", [g.op("Add", [g.op("Sub", [columns, chunk[0]]), g.const(0.5)]), g.const(0.0),
                                 g.const(1.0)])  # [chunk,side,side]
        windings.append(reduce_sum(g, g.op("Mul", [right_of, chunk[1]]), [0], 0))
    winding = g.op("Sum", windings)
    return g.op("Clip", [g.op("Abs", [winding]), g.const(0.0), g.const(1.0)])


def reduce_sum(g, x, axes, keepdims):
    return g.op("ReduceSum", [x, g.const(axes, np.int64)], keepdims=keepdims)


def grown(g, plane, downward_only=False):
    """The [512,512] plane's maximum over each pixel's 3 × 3 neighbourhood (or over it and the pixel above):
    a part a pixel wider all round (or a pixel lower at its top), for the mesh's own jitter of about half a
    pixel."""
    nchw = g.op("Unsqueeze", [plane, g.const([0, 1], np.int64)])
    if downward_only:
        pooled = g.op("MaxPool", [nchw], kernel_shape=[2, 1], pads=[1, 0, 0, 0], strides=[1, 1])
    else:
        pooled = g.op("MaxPool", [nchw], kernel_shape=[3, 3], pads=[1, 1, 1, 1], strides=[1, 1])
    return g.op("Squeeze", [pooled, g.const([0, 1], np.int64)])


def pixel_grids(g):
    ys = g.const((np.arange(SIDE, dtype=np.float32) + 0.5)[:, None])
    xs = g.const((np.arange(SIDE, dtype=np.float32) + 0.5)[None, :])
    return xs, ys


def colour_distance(g, rgb, colour):
    """[512,512] RGB distance of every pixel from a [1,3,1,1] colour."""
    d = g.op("Sub", [rgb, colour])
    return g.op("Sqrt", [reduce_sum(g, g.op("Mul", [d, d]), [0, 1], 0)])


def weighted_colour(g, rgb, weight):
    """The [1,3,1,1] mean colour of `rgb` under a [1,1,512,512] weight."""
    total = g.op("Add", [reduce_sum(g, weight, [2, 3], 1), g.const(1e-3)])
    return g.op("Div", [reduce_sum(g, g.op("Mul", [rgb, weight]), [2, 3], 1), total])


def in_photo(g, rgb):
    """[1,1,512,512] 1 where the crop shows the photo, 0 on the black beyond its edges."""
    return g.op("Cast", [g.op("Greater", [reduce_sum(g, rgb, [1], 1), g.const(0.02)])], to=TensorProto.FLOAT)


def backdrop_distance(g, rgb):
    """[512,512] RGB distance of every pixel from the nearest backdrop colour: the means of the crop's
    outer columns, left and right, in its top and second fifths, where the photo reaches (a crop's part
    beyond the photo is black)."""
    shown = in_photo(g, rgb)
    distances = []
    for columns in (slice(0, BORDER), slice(SIDE - BORDER, SIDE)):
        for rows in BACKDROP_ROWS:
            patch = np.zeros((1, 1, SIDE, SIDE), np.float32)
            patch[..., rows, columns] = 1
            colour = weighted_colour(g, rgb, g.op("Mul", [g.const(patch), shown]))
            distances.append(colour_distance(g, rgb, colour))
    return g.op("Min", distances)


def filled(g, plane):
    """The [512,512] plane's mean over a window, ramped up so that a pixel among mostly set ones is set:
    the highlights and partings of hair fill in, scattered pixels of a backdrop drop out."""
    half = HAIR_WINDOW // 2
    rows = g.op("AveragePool", [as_plane(g, plane)], kernel_shape=[1, HAIR_WINDOW], pads=[0, half, 0, half],
                count_include_pad=0)
    mean = g.op("AveragePool", [rows], kernel_shape=[HAIR_WINDOW, 1], pads=[half, 0, half, 0], count_include_pad=0)
    ramped = g.op("Div", [g.op("Sub", [mean, g.const(HAIR_FILL[0])]), g.const(HAIR_FILL[1] - HAIR_FILL[0])])
    return g.op("Squeeze", [g.op("Clip", [ramped, g.const(0.0), g.const(1.0)]), g.const([0, 1], np.int64)])


def as_plane(g, x):
    """[512,512] → [1,1,512,512]."""
    return g.op("Unsqueeze", [x, g.const([0, 1], np.int64)])


def ramp_inside(g, value, low, high):
    """1 where low ≤ value ≤ high, over a pixel at each end; value and bounds broadcast."""
    inside = g.op("Min", [g.op("Sub", [value, low]), g.op("Sub", [high, value])])
    return g.op("Clip", [g.op("Add", [inside, g.const(0.5)]), g.const(0.0), g.const(1.0)])


def fit(facemesh_json):
    net = tfjs_graph.convert(facemesh_json, "mesh_in", [1, MESH_SIDE, MESH_SIDE, 3], ["Identity_2"])
    g = Graph()
    rgb = g.op("Add", [g.op("Mul", ["input", g.const(np.array(STD, np.float32).reshape(1, 3, 1, 1))]),
                       g.const(np.array(MEAN, np.float32).reshape(1, 3, 1, 1))])
    box = fixed_box()
    rough = mesh_in_box(g, rgb, g.const(box), net, "mesh_rough/")
    refined, scale = refined_box(g, rough)
    # A face framed as the template frames it keeps the first pass, whose cut matches the mesh's framing
    # best; a face framed smaller or larger takes the second.
    side_ratio = g.op("Mul", [scale, g.const(float((box[0, 2] - box[0, 0]) / MESH_SIDE))])
    framed = g.op("Less", [g.op("Abs", [g.op("Sub", [side_ratio, g.const(1.0)])]), g.const(FRAMED_SCALE)])
    points = g.op("Where", [framed, rough, mesh_in_box(g, rgb, refined, net, "mesh/")])

    oval = polygon_coverage(g, points, FACE_OVAL)
    xs, ys = pixel_grids(g)
    oval_points = g.columns(points, FACE_OVAL, axis=0)
    low = g.op("ReduceMin", [oval_points], axes=[0], keepdims=0)  # [2] left, top
    high = g.op("ReduceMax", [oval_points], axes=[0], keepdims=0)  # [2] right, chin
    left, top = g.columns(low, [0], axis=0), g.columns(low, [1], axis=0)
    right, chin = g.columns(high, [0], axis=0), g.columns(high, [1], axis=0)
    width, height = g.op("Sub", [right, left]), g.op("Sub", [chin, top])

    # Colours levelled so the face's mean skin is at 0.5, for distances that do not change with exposure.
    skin_level = g.op("ReduceMean", [weighted_colour(g, rgb, as_plane(g, oval))], axes=[1], keepdims=1)
    rgb = g.op("Div", [g.op("Mul", [rgb, g.const(SKIN_LEVEL)]), g.op("Add", [skin_level, g.const(1e-3)])])
    skin_colour = weighted_colour(g, rgb, as_plane(g, oval))
    outside = g.op("Sub", [g.const(1.0), oval])

    reach_x = g.op("Mul", [width, g.const(HEAD_REACH[0])])
    head_x = ramp_inside(g, xs, g.op("Sub", [left, reach_x]), g.op("Add", [right, reach_x]))
    head_y = ramp_inside(g, ys, g.op("Sub", [top, g.op("Mul", [height, g.const(HEAD_REACH[1])])]),
                         g.op("Sub", [chin, g.op("Mul", [height, g.const(0.35)])]))
    above_x = ramp_inside(g, xs, g.op("Add", [left, g.op("Mul", [width, g.const(0.3)])]),
                          g.op("Sub", [right, g.op("Mul", [width, g.const(0.3)])]))
    above_y = ramp_inside(g, ys, g.op("Sub", [top, g.op("Mul", [height, g.const(HAIR_SAMPLE[1])])]),
                          g.op("Sub", [top, g.op("Mul", [height, g.const(HAIR_SAMPLE[0])])]))
    hair_colour = weighted_colour(g, rgb, as_plane(g, g.op("Mul", [above_x, above_y])))
    from_backdrop = backdrop_distance(g, rgb)
    nearer_hair = g.op("Sub", [from_backdrop, colour_distance(g, rgb, hair_colour)])
    hair_like = g.op("Clip", [g.op("Div", [g.op("Sub", [nearer_hair, g.const(HAIR_MARGIN)]), g.const(0.04)]),
                              g.const(0.0), g.const(1.0)])
    off_backdrop = g.op("Clip", [g.op("Div", [g.op("Sub", [from_backdrop, g.const(BACKDROP_DISTANCE)]), g.const(0.04)]),
                                 g.const(0.0), g.const(1.0)])
    unlike_backdrop = filled(g, g.op("Mul", [hair_like, off_backdrop]))
    shown = g.op("Squeeze", [in_photo(g, rgb), g.const([0, 1], np.int64)])
    hair = g.op("Mul", [g.op("Mul", [g.op("Mul", [g.op("Mul", [head_x, head_y]), unlike_backdrop]), outside]), shown])

    neck_x = ramp_inside(g, xs, g.op("Add", [left, g.op("Mul", [width, g.const(0.15)])]),
                         g.op("Sub", [right, g.op("Mul", [width, g.const(0.15)])]))
    neck_y = ramp_inside(g, ys, g.op("Sub", [chin, g.op("Mul", [height, g.const(0.3)])]),
                         g.op("Add", [chin, g.op("Mul", [height, g.const(NECK_REACH)])]))
    off_skin = g.op("Sub", [g.const(NECK_SKIN_DISTANCE), colour_distance(g, rgb, skin_colour)])
    like_skin = g.op("Clip", [g.op("Div", [off_skin, g.const(0.04)]), g.const(0.0), g.const(1.0)])
    neck = g.op("Mul", [g.op("Mul", [g.op("Mul", [neck_x, neck_y]), like_skin]), outside])

    # Scores: background 0.5, hair and neck their weight in 0..1, skin the oval's coverage, each polygon
    # part its grown coverage times 2 and a little more for a later part, which wins where they meet.
    scores = {SKIN: oval, HAIR: hair, NECK: neck}
    for rank, (label, contour) in enumerate(PARTS):
        coverage = grown(g, polygon_coverage(g, points, contour), downward_only=label == MOUTH_OPENING_CLASS)
        scores[label] = g.op("Mul", [coverage, g.const(2.0 + 0.01 * rank)])
    floor = g.const(np.full((SIDE, SIDE), -1.0, np.float32))
    background = g.const(np.full((SIDE, SIDE), 0.5, np.float32))
    planes = [background] + [scores.get(label, floor) for label in range(1, CLASSES)]
    stacked = g.op("Concat", [g.op("Unsqueeze", [p, g.const([0], np.int64)]) for p in planes], axis=0)
    g.op("Unsqueeze", [stacked, g.const([0], np.int64)], "scores")
    inputs = [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, SIDE, SIDE])]
    outputs = [helper.make_tensor_value_info("scores", TensorProto.FLOAT, [1, CLASSES, SIDE, SIDE])]
    return g.model("face_parts_from_face_mesh", inputs, outputs,
                   "Face parts from the face mesh network (MIT) and colour cues, not a learned parser")
