"""The face mesh and iris networks (TF.js graphs) fitted to the face mesh contract: an aligned face
[1,256,256,3] on 0..1 in, exactly 1434 values out, 478 points × (x, y, z) in the input's pixels.

The mesh network reads the face shrunk to 192 and gives points 0-467. Each eye is then cut from the input
around its two corners (2.3 times their distance, as the iris network was trained) and the iris network
gives its five iris points, centre first: the eye on the image's left as 468-472, the other as 473-477.
The iris network knows one eye only: the image-left eye is mirrored on the way in and its points on the
way out."""

import numpy as np
import onnx
from onnx import TensorProto, helper

import tfjs_graph
from graph_parts import Graph

SIDE = 256
MESH_SIDE = 192
EYE_SIDE = 64
EYE_SCALE = 2.3
# Corner pairs of the image-left and the image-right eye in the mesh.
EYE_CORNERS = ((33, 133), (362, 263))
IRIS_POINTS = slice(71, 76)


def eye_boxes(g, mesh_xy):
    """[2,4] boxes x1, y1, x2, y2 in input pixels, squares around each eye's corners."""
    corners = [g.columns(mesh_xy, list(pair), axis=0) for pair in EYE_CORNERS]  # [2,2] each
    boxes = []
    for pair in corners:
        centre = g.op("ReduceMean", [pair], axes=[0], keepdims=1)  # [1,2]
        a, b = g.columns(pair, [0], axis=0), g.columns(pair, [1], axis=0)
        span = g.op("Sqrt", [g.op("ReduceSumSquare", [g.op("Sub", [b, a])], axes=[1], keepdims=1)])
        half = g.op("Mul", [span, g.const(EYE_SCALE / 2)])
        boxes.append(g.op("Concat", [g.op("Sub", [centre, half]), g.op("Add", [centre, half])], axis=1))
    return g.op("Concat", boxes, axis=0)


def eye_crops(g, nchw, boxes):
    """[2,64,64,3] NHWC crops, the first mirrored."""
    crops = g.op("RoiAlign", [nchw, boxes, g.const([0, 0], np.int64)], mode="avg", output_height=EYE_SIDE,
                 output_width=EYE_SIDE, sampling_ratio=1, spatial_scale=1.0)
    nhwc = g.op("Transpose", [crops], perm=[0, 2, 3, 1])
    first, second = g.op("Slice", [nhwc, g.const([0], np.int64), g.const([1], np.int64), g.const([0], np.int64)]), \
        g.op("Slice", [nhwc, g.const([1], np.int64), g.const([2], np.int64), g.const([0], np.int64)])
    mirrored = g.op("Slice", [first, g.const([-1], np.int64), g.const([-EYE_SIDE - 1], np.int64),
                              g.const([2], np.int64), g.const([-1], np.int64)])
    return g.op("Concat", [mirrored, second], axis=0)


def iris_points(g, iris_out, boxes):
    """[10,3] iris points in input pixels from the iris network's [2,1,1,228] output."""
    points = g.op("Reshape", [iris_out, g.const([2, 76, 3], np.int64)])
    iris = g.columns(points, list(range(IRIS_POINTS.start, IRIS_POINTS.stop)), axis=1)  # [2,5,3]
    # The mirrored eye's x read back: 64 − x.
    sign = g.const(np.array([[[-1, 1, 1]], [[1, 1, 1]]], np.float32))
    shift = g.const(np.array([[[EYE_SIDE, 0, 0]], [[0, 0, 0]]], np.float32))
    unmirrored = g.op("Add", [g.op("Mul", [iris, sign]), shift])
    x1y1 = g.op("Unsqueeze", [g.columns(boxes, [0, 1, 0], axis=1), g.const([1], np.int64)])  # [2,1,3]
    size = g.op("Sub", [g.columns(boxes, [2], axis=1), g.columns(boxes, [0], axis=1)])  # [2,1]
    per_pixel = g.op("Unsqueeze", [g.op("Div", [size, g.const(float(EYE_SIDE))]), g.const([1], np.int64)])
    origin = g.op("Mul", [x1y1, g.const(np.array([[[1, 1, 0]]], np.float32))])
    return g.op("Reshape", [g.op("Add", [g.op("Mul", [unmirrored, per_pixel]), origin]), g.const([10, 3], np.int64)])


def fit(facemesh_json, iris_json):
    mesh_net = tfjs_graph.convert(facemesh_json, "mesh_in", [1, MESH_SIDE, MESH_SIDE, 3], ["Identity_2"])
    iris_net = tfjs_graph.convert(iris_json, "iris_in", [2, EYE_SIDE, EYE_SIDE, 3])
    g = Graph()
    nchw = g.op("Transpose", ["input"], perm=[0, 3, 1, 2])
    small = g.op("Resize", [nchw, "", "", g.const([1, 3, MESH_SIDE, MESH_SIDE], np.int64)], mode="linear")
    (mesh_raw,) = g.embed(mesh_net, "mesh/", {"mesh_in": g.op("Transpose", [small], perm=[0, 2, 3, 1])})
    mesh = g.op("Mul", [g.op("Reshape", [mesh_raw, g.const([468, 3], np.int64)]), g.const(SIDE / MESH_SIDE)])
    boxes = eye_boxes(g, g.columns(mesh, [0, 1], axis=1))
    (iris_out,) = g.embed(iris_net, "iris/", {"iris_in": eye_crops(g, nchw, boxes)})
    everything = g.op("Concat", [mesh, iris_points(g, iris_out, boxes)], axis=0)
    g.op("Reshape", [everything, g.const([1, 478 * 3], np.int64)], "landmarks")
    inputs = [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, SIDE, SIDE, 3])]
    outputs = [helper.make_tensor_value_info("landmarks", TensorProto.FLOAT, [1, 478 * 3])]
    return g.model("face_mesh_with_irises", inputs, outputs, "Face mesh and iris networks (MIT), 478 points")
