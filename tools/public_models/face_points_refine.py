"""A second look at the surest faces the detector found: each face cut out of the 640 input at the size at
which BlazeFace places its eyes and nose best (the face about 0.45 of the view) and run through BlazeFace
again. Small faces, found in the tiles at a fifth of the view, get their eyes and nose placed up to several
pixels off there, and the five points decide how the recogniser sees the face: a face found at 65 pixels in a
half-size copy then embeds far from the same face found larger."""

import numpy as np
from onnx import TensorProto

from graph_parts import with_dynamic_batch

REFINED = 32  # faces looked at again, the surest first after suppression of overlaps
FACE_SHARE = 0.45  # the face's width over the side of the second look's view
VIEW = 256
OVERLAP = 0.3
SURE = 0.5
SCORE_STEP = 1e-4  # the second look scores this much over its first, so that the engine's suppression keeps it


def refined_faces(g, image, box, points, scores, blazeface, anchors, place):
    """Box (x1, y1, x2, y2) [n,1] each, points [n,5] per axis and scores [n,1] of the n surest faces (at most
    REFINED) seen again; `anchors` are BlazeFace's anchor centres [896,2] and `place` decodes its regressors into
    a box and points as the first look does. Each keeps its first
    look's box, so the faces found stay as they were, and takes the points of the second; a face the second
    look does not find keeps its first points."""
    flat = lambda t, width: g.op("Reshape", [t, g.const([-1, width], np.int64)])
    x1, y1, x2, y2 = (flat(t, 1) for t in box)
    first_scores = flat(scores, 1)
    corners = g.op("Concat", [y1, x1, y2, x2], axis=1)
    selected = g.op("NonMaxSuppression", [g.op("Unsqueeze", [corners, g.const([0], np.int64)]),
                                          g.op("Reshape", [first_scores, g.const([1, 1, -1], np.int64)]),
                                          g.const([REFINED], np.int64), g.const([OVERLAP]), g.const([SURE])])
    index = g.op("Reshape", [g.columns(selected, [2]), g.const([-1], np.int64)])
    pick = lambda t: g.op("Gather", [t, index], axis=0)
    fx1, fy1, fx2, fy2, fscore = pick(x1), pick(y1), pick(x2), pick(y2), pick(first_scores)
    fpx, fpy = pick(flat(points[0], 5)), pick(flat(points[1], 5))
    # The second look's view: a square of side width / FACE_SHARE about the first look's box.
    side = g.op("Div", [g.op("Sub", [fx2, fx1]), g.const(FACE_SHARE)])
    half = g.op("Mul", [side, g.const(0.5)])
    cx = g.op("Mul", [g.op("Add", [fx1, fx2]), g.const(0.5)])
    cy = g.op("Mul", [g.op("Add", [fy1, fy2]), g.const(0.5)])
    left, top = g.op("Sub", [cx, half]), g.op("Sub", [cy, half])
    # RoiAlign samples pixel i at i; the boxes here put its centre at i + 0.5.
    shift = g.const(-0.5)
    rois = g.op("Concat", [g.op("Add", [left, shift]), g.op("Add", [top, shift]),
                           g.op("Add", [g.op("Add", [cx, half]), shift]), g.op("Add", [g.op("Add", [cy, half]), shift])],
                axis=1)
    first_image = g.op("Mul", [index, g.const(0, np.int64)])
    crops = g.op("RoiAlign", [image, rois, first_image], mode="avg", output_height=VIEW,
                 output_width=VIEW, sampling_ratio=2, spatial_scale=1.0)
    nhwc = g.op("Transpose", [crops], perm=[0, 2, 3, 1])
    outs = g.embed(with_dynamic_batch(blazeface, "input:0"), "second_look/", {"input:0": nhwc})
    logits = g.op("Concat", [outs[0], outs[1]], axis=1)
    regressors = g.op("Concat", [outs[2], outs[3]], axis=1)
    best = g.op("ArgMax", [logits], axis=1, keepdims=1)
    best_regs = g.op("GatherElements", [regressors, g.op("Expand", [best, g.const([1, 1, 16], np.int64)])], axis=1)
    best_logit = g.op("GatherElements", [logits, best], axis=1)
    ax = g.op("Gather", [g.const(anchors[:, 0]), best])
    ay = g.op("Gather", [g.const(anchors[:, 1]), best])
    scale = g.op("Reshape", [g.op("Div", [side, g.const(float(VIEW))]), g.const([-1, 1, 1], np.int64)])
    to3 = lambda t: g.op("Reshape", [t, g.const([-1, 1, 1], np.int64)])
    _, points2 = place(g, best_regs, ax, ay, scale, to3(left), to3(top))
    seen = g.op("Cast", [g.op("Greater", [g.op("Reshape", [g.op("Sigmoid", [best_logit]), g.const([-1, 1], np.int64)]),
                                          g.const(SURE)])], to=TensorProto.FLOAT)
    # Eyes and nose from the second look, where they are found; the mouth corners stay as the first look
    # placed them.
    seen = g.op("Mul", [seen, g.const(np.array([[1, 1, 1, 0, 0]], dtype=np.float32))])
    chosen = lambda second, first, width: g.op("Add", [
        g.op("Mul", [g.op("Reshape", [second, g.const([-1, width], np.int64)]), seen]),
        g.op("Mul", [first, g.op("Sub", [g.const(1.0), seen])])])
    out_points = [chosen(points2[0], fpx, 5), chosen(points2[1], fpy, 5)]
    above = g.op("Add", [g.op("Mul", [fscore, g.const(1.0 - SCORE_STEP)]), g.const(SCORE_STEP)])
    return [fx1, fy1, fx2, fy2], out_points, above
