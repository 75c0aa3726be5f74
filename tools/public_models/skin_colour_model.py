"""The photo's own skin colour: faces found by BlazeFace on the whole photo, the face mesh run on each, and
the colours of their cheeks and forehead gathered into a colour model that every pixel is scored against.

Colours are read as log-chromaticities (ln R/G, ln B/G) and a log-luminance: a cast of the light or of the
white balance moves every colour of the photo by the same offset there, and an exposure moves only the
luminance, so a model taken from the photo's own skin follows both."""

import numpy as np
from onnx import TensorProto

import fit_face_detection as detection
import fit_face_parsing as parts

DETECTOR_SIDE = 256
FACES = 3  # the surest detections seeded from; the same face twice only counts twice
FACE_SCORE = 0.6  # detection probability below which a detection does not seed
MESH_FLAG = 0.5  # the mesh's face probability below which its points do not seed
MESH_BOX_SCALE = 1.7  # the mesh's crop around the detector's box, as the mesh network was trained
# Mesh points in the middle of the cheeks, clear of eyes, nose, mouth and beard line, then on the forehead,
# which a fringe may cover: the cheeks alone make the first model, which the forehead's samples must fit.
CHEEK_POINTS = [50, 280, 205, 425, 117, 346, 101, 330, 36, 266]
FOREHEAD_POINTS = [151, 108, 337, 9]
SEED_POINTS = CHEEK_POINTS + FOREHEAD_POINTS
SEED_PATCH = 0.05  # the side of the square read about each seed point, in face sides
SEED_SAMPLES = 4  # samples across each patch
EPSILON = 1.0 / 255
CLIPPED = 0.96  # a seed sample whose brightest channel reaches this is a blown highlight


def log_colour(g, rgb):
    """[N,3,...] on 0..1 → ln R/G, ln B/G, ln Y on the same axes."""
    safe = g.op("Add", [rgb, g.const(EPSILON)])
    r, gr, b = g.ops("Split", [safe], 3, axis=1)
    luma = g.op("Add", [g.op("Add", [g.op("Mul", [r, g.const(0.299)]), g.op("Mul", [gr, g.const(0.587)])]),
                        g.op("Mul", [b, g.const(0.114)])])
    return g.op("Concat", [g.op("Log", [g.op("Div", [r, gr])]), g.op("Log", [g.op("Div", [b, gr])]),
                           g.op("Log", [luma])], axis=1)


def square_view(g, rgb):
    """The [1,3,H,W] photo padded below and right to a square and shrunk to the detector's side; answers the
    view and the photo pixels per view pixel."""
    shape = g.op("Shape", [rgb])
    hw = g.op("Slice", [shape, g.const([2], np.int64), g.const([4], np.int64)])
    side = g.op("ReduceMax", [hw], keepdims=1)
    pads = g.op("Concat", [g.const([0, 0, 0, 0, 0, 0], np.int64), g.op("Sub", [side, hw])], axis=0)
    square = g.op("Pad", [rgb, pads])
    # Linear to twice the side, then a 2 × 2 mean, so the shrink does not alias.
    twice = g.op("Resize", [square, "", "", g.const([1, 3, 2 * DETECTOR_SIDE, 2 * DETECTOR_SIDE], np.int64)],
                 mode="linear")
    view = g.op("AveragePool", [twice], kernel_shape=[2, 2], strides=[2, 2])
    per_pixel = g.op("Div", [g.op("Cast", [side], to=TensorProto.FLOAT), g.const(float(DETECTOR_SIDE))])
    return view, per_pixel


def surest_faces(g, rgb, blazeface):
    """[FACES,4] boxes x1, y1, x2, y2 in photo pixels around the surest detections, grown to the mesh's
    crop, and [FACES,1] their probabilities."""
    view, per_pixel = square_view(g, rgb)
    signed = g.op("Sub", [g.op("Mul", [view, g.const(2.0)]), g.const(1.0)])
    outs = g.embed(blazeface, "skin_detector/", {"input": g.op("Transpose", [signed], perm=[0, 2, 3, 1])})
    logits = g.op("Reshape", [g.op("Concat", [outs[0], outs[1]], axis=1), g.const([-1], np.int64)])
    regressors = g.op("Reshape", [g.op("Concat", [outs[2], outs[3]], axis=1), g.const([-1, 16], np.int64)])
    scores, index = g.ops("TopK", [g.op("Sigmoid", [logits]), g.const([FACES], np.int64)], 2, axis=0)
    chosen = g.op("Gather", [regressors, index], axis=0)  # [FACES,16]
    anchors = g.op("Gather", [g.const(detection.blazeface_anchors()), index], axis=0)  # [FACES,2]
    centre = g.op("Add", [g.columns(chosen, [0, 1], axis=1), anchors])
    half = g.op("Mul", [g.op("ReduceMax", [g.columns(chosen, [2, 3], axis=1)], axes=[1], keepdims=1),
                        g.const(MESH_BOX_SCALE / 2)])
    box = g.op("Concat", [g.op("Sub", [centre, half]), g.op("Add", [centre, half])], axis=1)
    return g.op("Mul", [box, per_pixel]), g.op("Unsqueeze", [scores, g.const([1], np.int64)])


def seed_patches(g, rgb, points, box):
    """[P,3,s,s] patches of the photo about the seed points of one face's [468,2] mesh points."""
    seeds = g.columns(points, SEED_POINTS, axis=0)  # [P,2]
    side = g.op("Sub", [g.columns(box, [2], axis=1), g.columns(box, [0], axis=1)])  # [1,1]
    half = g.op("Mul", [side, g.const(SEED_PATCH / 2 / MESH_BOX_SCALE)])
    boxes = g.op("Concat", [g.op("Sub", [seeds, half]), g.op("Add", [seeds, half])], axis=1)
    return g.op("RoiAlign", [rgb, g.op("Sub", [boxes, g.const(0.5)]), g.const([0] * len(SEED_POINTS), np.int64)],
                mode="avg", output_height=SEED_SAMPLES, output_width=SEED_SAMPLES, sampling_ratio=1, spatial_scale=1.0)


def seed_colours(g, rgb, boxes, scores, mesh):
    """[S,3] log colours of the seed samples of every face of surest_faces, [S,1] how much each counts (0
    for a face that is not sure and for a blown highlight), S = FACES · points · samples², and each face's
    ([468,2] mesh points, [1,1] 1 when it is sure)."""
    colours, weights, meshes = [], [], []
    for face in range(FACES):
        box = g.op("Slice", [boxes, g.const([face], np.int64), g.const([face + 1], np.int64), g.const([0], np.int64)])
        points, flag = parts.mesh_outputs_in_box(g, rgb, box, mesh, f"skin_mesh{face}/")
        patches = seed_patches(g, rgb, points, box)  # [P,3,s,s]
        logs = g.op("Transpose", [log_colour(g, patches)], perm=[0, 2, 3, 1])
        colours.append(g.op("Reshape", [logs, g.const([-1, 3], np.int64)]))
        score = g.op("Slice", [scores, g.const([face], np.int64), g.const([face + 1], np.int64), g.const([0], np.int64)])
        sure = g.op("And", [g.op("Greater", [score, g.const(FACE_SCORE)]),
                            g.op("Greater", [g.op("ReduceMax", [flag], keepdims=1), g.const(MESH_FLAG)])])
        per_face = g.op("Cast", [sure], to=TensorProto.FLOAT)  # [1,1]
        weights.append(g.op("Mul", [per_face, unclipped(g, patches)]))
        meshes.append((points, per_face))
    return g.op("Concat", colours, axis=0), g.op("Concat", weights, axis=0), meshes


def unclipped(g, patches):
    """[P·s²,1] 1 for each sample of [P,3,s,s] patches on 0..1 whose brightest channel is below the top: a
    blown highlight's colour says nothing of the skin's."""
    brightest = g.op("ReduceMax", [patches], axes=[1], keepdims=0)
    return g.op("Cast", [g.op("Less", [g.op("Reshape", [brightest, g.const([-1, 1], np.int64)]), g.const(CLIPPED)])],
                to=TensorProto.FLOAT)


CHROMA_FLOOR = 0.04  # the least spread of the skin's chromaticities: a face of one flat tone still has some
OUTLIER_SIGMAS = 3.0


def weighted_mean(g, values, weights):
    total = g.op("Add", [g.op("ReduceSum", [weights, g.const([0], np.int64)], keepdims=1), g.const(1e-6)])
    return g.op("Div", [g.op("ReduceSum", [g.op("Mul", [values, weights]), g.const([0], np.int64)], keepdims=1), total])


def chroma_model(g, colours, weights):
    """[1,3] mean log colour and the [1,3] terms (xx, xy, yy) of the inverse chroma covariance over
    weighted [S,3] samples."""
    mean = weighted_mean(g, colours, weights)
    d = g.op("Sub", [g.columns(colours, [0, 1], axis=1), g.columns(mean, [0, 1], axis=1)])
    dx, dy = g.columns(d, [0], axis=1), g.columns(d, [1], axis=1)
    moments = weighted_mean(g, g.op("Concat", [g.op("Mul", [dx, dx]), g.op("Mul", [dx, dy]), g.op("Mul", [dy, dy])],
                                      axis=1), weights)
    floor = g.const(np.array([[CHROMA_FLOOR ** 2, 0.0, CHROMA_FLOOR ** 2]], np.float32))
    a, b, c = (g.columns(g.op("Add", [moments, floor]), [i], axis=1) for i in range(3))
    det = g.op("Sub", [g.op("Mul", [a, c]), g.op("Mul", [b, b])])
    inverse = g.op("Div", [g.op("Concat", [c, g.op("Neg", [b]), a], axis=1), det])
    return mean, inverse


def chroma_distance(g, colours, mean, inverse, axis):
    """The Mahalanobis distance of log colours (channels along `axis`) from the model's chromaticity."""
    x = g.op("Sub", [g.columns(colours, [0], axis=axis), g.columns(mean, [0], axis=1)])
    y = g.op("Sub", [g.columns(colours, [1], axis=axis), g.columns(mean, [1], axis=1)])
    ixx, ixy, iyy = (g.op("Reshape", [g.columns(inverse, [i], axis=1), g.const([1], np.int64)]) for i in range(3))
    squared = g.op("Add", [g.op("Add", [g.op("Mul", [g.op("Mul", [x, x]), ixx]),
                                        g.op("Mul", [g.op("Mul", [g.op("Mul", [x, y]), ixy]), g.const(2.0)])]),
                           g.op("Mul", [g.op("Mul", [y, y]), iyy])])
    return g.op("Sqrt", [g.op("Relu", [squared])])


def skin_model(g, colours, weights, faces=FACES):
    """The model of the cheeks' seeds, then of all seeds with those far from it counting less; the seeds
    are those of `faces` faces in turn."""
    per_face = len(SEED_POINTS) * SEED_SAMPLES ** 2
    cheeks = np.zeros((faces * per_face, 1), np.float32)
    for face in range(faces):
        cheeks[face * per_face:face * per_face + len(CHEEK_POINTS) * SEED_SAMPLES ** 2] = 1
    mean, inverse = chroma_model(g, colours, g.op("Mul", [weights, g.const(cheeks)]))
    distance = chroma_distance(g, colours, mean, inverse, axis=1)  # [S,1]
    near = g.op("Exp", [g.op("Mul", [g.op("Mul", [distance, distance]), g.const(-0.5 / OUTLIER_SIGMAS ** 2)])])
    return chroma_model(g, colours, g.op("Mul", [weights, near]))
