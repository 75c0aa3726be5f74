"""BlazeFace (back camera, 256 × 256) fitted to the face detector's contract: [1,3,640,640] on −1..1 in,
the nine two-dimensional SCRFD heads out.

The 640 input is seen twice: whole, shrunk to 256, for the larger faces, and as nine overlapping 256 tiles at
full size for the small ones. Every BlazeFace anchor becomes one row of the stride-8 heads, its box and
points written relative to that row's anchor centre, so the engine's own decoding gives them back. The surest
faces are looked at again at the size where BlazeFace places eyes and nose best (face_points_refine.py); they
fill the first stride-16 rows, scoring a hair over their first look so that the engine's suppression keeps
them. The stride-32 heads score nothing. BlazeFace has no mouth corners: they are set either side of the
mouth centre along the eye line, at the ratio of the aligned-face template. A tile keeps only the small faces
lying wholly inside it, the ones the whole view may miss; the engine's suppression merges the rest.

The model states the smallest face it finds in its 640 input ("min_face_px"), so that the engine searches
large photos window by window wherever their smallest faces would fall below it.

Beside it goes the form the engine's pool of single-thread sessions opens (POOLED_FILE): the detector, and,
when its input SQUARE_LOOK_FLAG is fed true, the square look: the whole view alone with the same heads, for the
squares the engine cuts about a face it has found to look at it again. The face fills about half of such a
square, so the tiles, which keep only faces of at most a tenth of the input, have nothing there to find; the
square look costs about a tenth of the detector's views."""

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

import face_points_refine
from graph_parts import Graph, with_batch

SIDE = 640
VIEW = 256
TILE_STARTS = (0, 192, 384)
TILE_MAX_FACE = 64  # larger faces are left to the whole view, where a tile edge cannot cut them
TILE_EDGE = 2
TILE_LOGIT_OFFSET = 1.0  # a tile sees textures at full size: it must be surer than the whole view
MOUTH_HALF_WIDTH = 0.415  # half the mouth-corner distance over the eye distance, in the 112 template
CHIN = 0.1  # BlazeFace's box ends at the lower lip: grown downwards by this share of its height to the chin
ROWS = {8: 12800, 16: 3200, 32: 800}
MIN_FACE_PX = 20  # below this face side in the 640 input the boxes shrink under the face, then faces are lost
POOLED_FILE = "face_detection_pooled.onnx"
SQUARE_LOOK_FLAG = "square_look"


def blazeface_anchors():
    """Anchor centres in 256 pixels: a 16 × 16 grid with 2 anchors per cell, then 8 × 8 with 6."""
    centres = []
    for grid, per_cell in ((16, 2), (8, 6)):
        for y in range(grid):
            for x in range(grid):
                centres += [((x + 0.5) / grid * VIEW, (y + 0.5) / grid * VIEW)] * per_cell
    return np.array(centres, dtype=np.float32)


def views(with_tiles=True):
    """(scale, x offset, y offset, is a tile) of each view, in 640 input pixels: the whole view, then the
    tiles when asked for."""
    whole = [(SIDE / VIEW, 0.0, 0.0, 0.0)]
    tiles = [(1.0, float(x), float(y), 1.0) for y in TILE_STARTS for x in TILE_STARTS]
    return whole + tiles if with_tiles else whole


def anchor_centres(rows, stride):
    location = np.arange(rows) // 2
    return ((location * stride) % SIDE).astype(np.float32), (stride * (location // (SIDE // stride))).astype(np.float32)


def view_batch(g, x, with_tiles):
    """[views,256,256,3] NHWC from the NCHW 640 input: the whole view (linear to 512, then a 2 × 2 mean, so
    the shrink does not alias) and the nine tiles when asked for."""
    nhwc = g.op("Transpose", [x], perm=[0, 2, 3, 1])
    half = g.op("Resize", [x, "", "", g.const([1, 3, 2 * VIEW, 2 * VIEW], np.int64)], mode="linear")
    whole = g.op("Transpose", [g.op("AveragePool", [half], kernel_shape=[2, 2], strides=[2, 2])], perm=[0, 2, 3, 1])
    parts = [whole]
    for y in TILE_STARTS if with_tiles else ():
        for x0 in TILE_STARTS:
            parts.append(g.op("Slice", [nhwc, g.const([y, x0], np.int64), g.const([y + VIEW, x0 + VIEW], np.int64),
                                        g.const([1, 2], np.int64)]))
    return g.op("Concat", parts, axis=0) if len(parts) > 1 else parts[0]


def decode(g, regressors, logits, with_tiles):
    """Boxes, points and scores of every anchor of every view, in 640 pixels: x1, y1, x2, y2 [v,896,1] each,
    points [v,896,5] per axis, scores [v,896,1]."""
    table = np.array(views(with_tiles), dtype=np.float32)
    scale, ox, oy, is_tile = (g.const(table[:, i].reshape(-1, 1, 1)) for i in range(4))
    anchors = blazeface_anchors()
    ax, ay = g.const(anchors[None, :, 0:1]), g.const(anchors[None, :, 1:2])
    box, points, half_w = placed(g, regressors, ax, ay, scale, ox, oy)
    keep = g.op("Add", [g.op("Sub", [g.const(1.0), is_tile]), g.op("Mul", [is_tile, tile_keeps(g, box, half_w, ox, oy)])])
    sure = g.op("Sub", [logits, g.op("Mul", [is_tile, g.const(TILE_LOGIT_OFFSET)])])
    scores = g.op("Mul", [g.op("Sigmoid", [sure]), keep])
    return box, points, scores


def placed(g, regressors, ax, ay, scale, ox, oy):
    """Box (x1, y1, x2, y2), the five points per axis and the box's half width, in 640 pixels, of BlazeFace's
    regressors taken at anchors (ax, ay) of a view that shows the input scaled by 1 / scale from (ox, oy)."""
    xs = g.op("Add", [g.op("Mul", [g.op("Add", [g.columns(regressors, [0, 4, 6, 8, 10]), ax]), scale]), ox])
    ys = g.op("Add", [g.op("Mul", [g.op("Add", [g.columns(regressors, [1, 5, 7, 9, 11]), ay]), scale]), oy])
    half_w = g.op("Mul", [g.columns(regressors, [2]), g.op("Mul", [scale, g.const(0.5)])])
    half_h = g.op("Mul", [g.columns(regressors, [3]), g.op("Mul", [scale, g.const(0.5)])])
    cx, cy = g.columns(xs, [0]), g.columns(ys, [0])
    bottom = g.op("Add", [cy, g.op("Mul", [half_h, g.const(1.0 + 2 * CHIN)])])
    box = [g.op("Sub", [cx, half_w]), g.op("Sub", [cy, half_h]), g.op("Add", [cx, half_w]), bottom]
    points = [mouth_corners(g, xs), mouth_corners(g, ys)]
    return box, points, half_w


def mouth_corners(g, axis_values):
    """One axis of the five contract points (eye, eye, nose, mouth corner, mouth corner) from BlazeFace's
    centre, eyes, nose and mouth centre."""
    right_eye, left_eye = g.columns(axis_values, [1]), g.columns(axis_values, [2])
    nose, mouth = g.columns(axis_values, [3]), g.columns(axis_values, [4])
    half = g.op("Mul", [g.op("Sub", [left_eye, right_eye]), g.const(MOUTH_HALF_WIDTH)])
    return g.op("Concat", [right_eye, left_eye, nose, g.op("Sub", [mouth, half]), g.op("Add", [mouth, half])], axis=-1)


def tile_keeps(g, box, half_w, ox, oy):
    """1 where a tile's face is small and lies wholly inside the tile, else 0."""
    x1, y1, x2, y2 = box
    conditions = [
        g.op("LessOrEqual", [g.op("Mul", [half_w, g.const(2.0)]), g.const(float(TILE_MAX_FACE))]),
        g.op("GreaterOrEqual", [x1, g.op("Add", [ox, g.const(float(TILE_EDGE))])]),
        g.op("GreaterOrEqual", [y1, g.op("Add", [oy, g.const(float(TILE_EDGE))])]),
        g.op("LessOrEqual", [x2, g.op("Add", [ox, g.const(float(VIEW - TILE_EDGE))])]),
        g.op("LessOrEqual", [y2, g.op("Add", [oy, g.const(float(VIEW - TILE_EDGE))])]),
    ]
    keep = conditions[0]
    for c in conditions[1:]:
        keep = g.op("And", [keep, c])
    return g.op("Cast", [keep], to=TensorProto.FLOAT)


def stride_heads(g, box, points, scores, stride):
    """Faces ([rows,1] boxes and scores, [rows,5] points per axis, rows at most the stride's) as the first rows
    of one stride's heads, relative to each row's anchor centre, padded to the stride's rows."""
    flat = lambda t, width: g.op("Reshape", [t, g.const([-1, width], np.int64)])
    x1, y1, x2, y2 = (flat(t, 1) for t in box)
    rows = g.op("Slice", [g.op("Shape", [x1]), g.const([0], np.int64), g.const([1], np.int64)])
    centre = lambda v: g.op("Slice", [g.const(v.reshape(-1, 1)), g.const([0], np.int64), rows])
    acx, acy = (centre(v) for v in anchor_centres(ROWS[stride], stride))
    per_stride = g.const(1.0 / stride)
    distances = [g.op("Sub", [acx, x1]), g.op("Sub", [acy, y1]), g.op("Sub", [x2, acx]), g.op("Sub", [y2, acy])]
    boxes = g.op("Mul", [g.op("Concat", distances, axis=1), per_stride])
    px, py = g.op("Sub", [flat(points[0], 5), acx]), g.op("Sub", [flat(points[1], 5), acy])
    interleaved = flat(g.op("Concat", [g.op("Unsqueeze", [px, g.const([2], np.int64)]),
                                       g.op("Unsqueeze", [py, g.const([2], np.int64)])], axis=2), 10)
    kps = g.op("Mul", [interleaved, per_stride])
    missing = g.op("Sub", [g.const([ROWS[stride]], np.int64), rows])
    pads = g.op("Concat", [g.const([0, 0], np.int64), missing, g.const([0], np.int64)], axis=0)
    pad = lambda t: g.op("Pad", [t, pads])
    return pad(flat(scores, 1)), pad(boxes), pad(kps)


def fit(blazeface_path):
    """The detector, and beside it the pooled form that also holds the square look."""
    blazeface = onnx.load(blazeface_path)
    whole = detector(blazeface, with_tiles=True)
    square = detector(blazeface, with_tiles=False)
    return whole, {POOLED_FILE: pooled(whole, square).SerializeToString()}


def pooled(whole, square):
    """One graph that runs `square` when its boolean input SQUARE_LOOK_FLAG is fed true and `whole` when it is
    left out: the two share one session, and so the memory its runs take, no more than the whole detector's."""
    order = [o.name for o in whole.graph.output]
    choose = helper.make_node("If", [SQUARE_LOOK_FLAG], order, then_branch=branch(square, "square/"),
                              else_branch=branch(whole, "whole/"))
    flag = helper.make_tensor_value_info(SQUARE_LOOK_FLAG, TensorProto.BOOL, [])
    graph = helper.make_graph([choose], "face_detection_pooled", list(whole.graph.input) + [flag],
                              list(whole.graph.output), [numpy_helper.from_array(np.array(False), SQUARE_LOOK_FLAG)])
    model = helper.make_model(graph, opset_imports=list(whole.opset_import), producer_name="vexilo_ai")
    model.doc_string = whole.doc_string
    helper.set_model_props(model, {"min_face_px": str(MIN_FACE_PX)})
    return model


def branch(model, prefix):
    """`model`'s graph as a branch of an If: it reads the input from the graph around it, every other name
    prefixed, its outputs the heads' under the prefix."""
    graph = onnx.GraphProto()
    graph.CopyFrom(model.graph)
    local = lambda name: name if name in ("", "input.1") else prefix + name
    for node in graph.node:
        node.name = local(node.name)
        node.input[:] = [local(i) for i in node.input]
        node.output[:] = [local(o) for o in node.output]
    for init in graph.initializer:
        init.name = local(init.name)
    for output in graph.output:
        output.name = local(output.name)
    del graph.input[:]
    graph.name = prefix + graph.name
    return graph


def detector(blazeface, with_tiles):
    count = len(views(with_tiles))
    g = Graph()
    batch = view_batch(g, "input.1", with_tiles)
    outs = g.embed(with_batch(blazeface, count, "input:0"), "blazeface/", {"input:0": batch})
    logits = g.op("Concat", [outs[0], outs[1]], axis=1)
    regressors = g.op("Concat", [outs[2], outs[3]], axis=1)
    box, points, scores = decode(g, regressors, logits, with_tiles)
    heads = dict(zip(("score_8", "bbox_8", "kps_8"),
                     stride_heads(g, box, points, scores, 8)))
    r_box, r_points, r_scores = face_points_refine.refined_faces(
        g, "input.1", box, points, scores, blazeface, blazeface_anchors(), lambda *args: placed(*args)[:2])
    heads.update(zip(("score_16", "bbox_16", "kps_16"),
                     stride_heads(g, r_box, r_points, r_scores, 16)))
    for head, width in (("score", 1), ("bbox", 4), ("kps", 10)):
        heads[f"{head}_32"] = g.op("ConstantOfShape", [g.const([ROWS[32], width], np.int64)])
    order = [f"{h}_{s}" for h in ("score", "bbox", "kps") for s in (8, 16, 32)]
    for name in order:
        g.op("Identity", [heads[name]], name)
    widths = {"score": 1, "bbox": 4, "kps": 10}
    outputs = [helper.make_tensor_value_info(n, TensorProto.FLOAT, [ROWS[int(n.split("_")[1])], widths[n.split("_")[0]]])
               for n in order]
    inputs = [helper.make_tensor_value_info("input.1", TensorProto.FLOAT, [1, 3, SIDE, SIDE])]
    model = g.model("face_detection_blazeface", inputs, outputs, "BlazeFace (Apache-2.0) in the SCRFD layout")
    helper.set_model_props(model, {"min_face_px": str(MIN_FACE_PX)})
    return model
