"""MobileFace (TF.js graph) fitted to the recogniser's contract: [n,3,112,112] RGB on (v − 0.5)·2 in, the
embedding as the first 512 values of output 0.

Each face is embedded together with its mirror image, and the two unit-length embeddings are averaged:
MobileFace alone tells a face from its mirror and from a copy at half size more than it tells two people
apart near the clustering's threshold, and the mirror's half cancels what depends on the side the face is
turned to or lit from. MobileFace gives 256 values; the other 256 are zeros, which leave cosine similarities
as they are."""

import numpy as np
from onnx import TensorProto, helper

import tfjs_graph
from graph_parts import Graph

EMBEDDING = 256
CONTRACT_EMBEDDING = 512
SIDE = 112


def with_mirrors(g, faces):
    """[2n,3,112,112]: the faces, then each one mirrored left to right, in the same order."""
    flipped = g.op("Slice", [faces, g.const([SIDE - 1], np.int64), g.const([-SIDE - 1], np.int64),
                             g.const([3], np.int64), g.const([-1], np.int64)])
    return g.op("Concat", [faces, flipped], axis=0)


def mean_of_face_and_mirror(g, embeddings):
    """[n,256] from [2n,256]: each face's unit embedding averaged with its mirror's."""
    unit = g.op("Div", [embeddings, g.op("Add", [g.op("ReduceL2", [embeddings], axes=[1], keepdims=1),
                                                 g.const(1e-6)])])
    pairs = g.op("Reshape", [unit, g.const([2, -1, EMBEDDING], np.int64)])
    return g.op("ReduceMean", [pairs], axes=[0], keepdims=0)


def fit(mobileface_json):
    network = tfjs_graph.convert(mobileface_json, "data", ["n", SIDE, SIDE, 3])
    g = Graph()
    faces = with_mirrors(g, "input.1")
    pixels = g.op("Mul", [g.op("Add", [g.op("Mul", [faces, g.const(0.5)]), g.const(0.5)]), g.const(255.0)])
    nhwc = g.op("Transpose", [pixels], perm=[0, 2, 3, 1])
    (embedding,) = g.embed(network, "mobileface/", {"data": nhwc})
    averaged = mean_of_face_and_mirror(g, embedding)
    g.op("Pad", [averaged, g.const([0, 0, 0, CONTRACT_EMBEDDING - EMBEDDING], np.int64)], "embedding")
    inputs = [helper.make_tensor_value_info("input.1", TensorProto.FLOAT, ["n", 3, SIDE, SIDE])]
    outputs = [helper.make_tensor_value_info("embedding", TensorProto.FLOAT, ["n", CONTRACT_EMBEDDING])]
    return g.model("face_recognition_mobileface", inputs, outputs,
                   "MobileFace (MIT) on the face and its mirror, averaged; 256 values padded to 512")
