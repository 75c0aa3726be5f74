"""The face mesh network (TF.js graph) fitted to the 106-point landmark contract: an aligned face
[1,3,192,192] as B, G, R planes of raw bytes in, exactly 212 values in −1..1 out (x, y per point).

No public 106-point network exists here, so each point is picked from the 468 mesh points, or placed
between two of them: one fixed linear map. The layout is the one the engine reads: the jaw line 0-32 (0 the
chin, 1-16 up the image's left side in the order 1, 9-16, 2-8 from the top, 17-32 likewise on the right),
the eyes 33-42 (image left) and 87-96 (image right) with the corners at 33/39 and 87/93 and the lid middles
at 35/40 and 89/94, the brows 43-51 and 97-105, the mouth 52-71 with its corners at 52 and 61, the nose
72-86 with the five-point convention's nose tip at 86."""

import numpy as np
from onnx import TensorProto, helper

import tfjs_graph
from graph_parts import Graph

SIDE = 192
MESH_POINTS = 468

# The jaw line of the mesh from the image-left temple through the chin (152) to the image-right temple.
JAW_LEFT = [127, 234, 93, 132, 58, 172, 136, 150, 149, 176, 148]  # temple down to the chin
JAW_RIGHT = [356, 454, 323, 361, 288, 397, 365, 379, 378, 400, 377]
CHIN = 152
# The nose point of the five-point convention, which head pose measures pitch with: on a face seen straight
# on it lies halfway between the eye line and the mouth corners (0.49 in the aligned-face template). The
# mesh's own tip (1) stands out of the face and lies at 0.67-0.76 there, reading every frontal face as
# lowered; the ridge just above it (5, then 4) lies at 0.44-0.51 and 0.57-0.66 on the real test photos.
NOSE_POINT = [(5, 0.8), (4, 0.2)]


def along(polyline, count):
    """`count` points evenly along a mesh polyline by index: (mesh index, weight) pairs per point."""
    points = []
    for k in range(count):
        t = k * (len(polyline) - 1) / (count - 1)
        i = min(int(t), len(polyline) - 2)
        f = t - i
        points.append([(polyline[i], 1 - f), (polyline[i + 1], f)])
    return points


def jaw_points():
    """Index → pairs for 0-32."""
    table = {0: [(CHIN, 1.0)]}
    for first, chain, mesh in ((1, list(range(9, 17)) + list(range(2, 9)), JAW_LEFT),
                               (17, list(range(25, 33)) + list(range(18, 25)), JAW_RIGHT)):
        steps = along(mesh + [CHIN], 17)[:16]  # from the temple, the chin itself excluded
        for index, pairs in zip([first] + chain, steps):
            table[index] = pairs
    return table


def single(indices):
    return [[(i, 1.0)] for i in indices]


def eye_points(corner_a, upper, corner_b, lower):
    centre = [(corner_a, 0.5), (corner_b, 0.5)]
    return single([corner_a] + upper) + [centre, centre] + single([corner_b] + lower)


def layout():
    table = jaw_points()
    # Eyes: 33 corner, 34 upper lid, 35 its middle, 36 upper lid, 37 and 38 the eye's centre (the mesh
    # network gives no iris), 39 corner, 40 the lower lid's middle, 41 and 42 lower lid.
    left_eye = eye_points(33, [160, 159, 158], 133, [145, 144, 153])
    right_eye = eye_points(263, [387, 386, 385], 362, [374, 373, 380])
    for base, points in ((33, left_eye), (87, right_eye)):
        table.update({base + k: p for k, p in enumerate(points)})
    table.update({43 + k: p for k, p in enumerate(single([70, 63, 105, 66, 107, 55, 65, 52, 53]))})
    table.update({97 + k: p for k, p in enumerate(single([300, 293, 334, 296, 336, 285, 295, 282, 283]))})
    mouth = [61, 185, 40, 39, 37, 0, 267, 269, 270, 291, 375, 321, 405, 314, 17, 84, 181, 91, 13, 14]
    table.update({52 + k: p for k, p in enumerate(single(mouth))})
    nose = [168, 6, 197, 195, 5, 4, 98, 97, 2, 326, 327, 129, 358, 94]
    table.update({72 + k: p for k, p in enumerate(single(nose))})
    table[86] = NOSE_POINT
    assert sorted(table) == list(range(106))
    return table


def selection_matrix():
    weights = np.zeros((106, MESH_POINTS), np.float32)
    for index, pairs in layout().items():
        for mesh_index, w in pairs:
            weights[index, mesh_index] += w
    return weights


def fit(facemesh_json):
    mesh_net = tfjs_graph.convert(facemesh_json, "mesh_in", [1, SIDE, SIDE, 3], ["Identity_2"])
    g = Graph()
    rgb = g.op("Mul", [g.columns("input", [2, 1, 0], axis=1), g.const(1.0 / 255.0)])
    (mesh_raw,) = g.embed(mesh_net, "mesh/", {"mesh_in": g.op("Transpose", [rgb], perm=[0, 2, 3, 1])})
    mesh = g.op("Reshape", [mesh_raw, g.const([MESH_POINTS, 3], np.int64)])
    picked = g.op("MatMul", [g.const(selection_matrix()), g.columns(mesh, [0, 1], axis=1)])
    normalised = g.op("Sub", [g.op("Mul", [picked, g.const(2.0 / SIDE)]), g.const(1.0)])
    g.op("Reshape", [normalised, g.const([1, 212], np.int64)], "landmarks")
    inputs = [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, SIDE, SIDE])]
    outputs = [helper.make_tensor_value_info("landmarks", TensorProto.FLOAT, [1, 212])]
    return g.model("landmark_106_from_face_mesh", inputs, outputs, "106 points picked from the face mesh (MIT)")

