"""MobileFace (TF.js graph) fitted to the recogniser's contract: [n,3,112,112] RGB on (v − 0.5)·2 in, the
embedding as the first 512 values of output 0. MobileFace gives 256 values; the other 256 are zeros, which
leave cosine similarities as they are."""

import numpy as np
from onnx import TensorProto, helper

import tfjs_graph
from graph_parts import Graph

EMBEDDING = 256
CONTRACT_EMBEDDING = 512


def fit(mobileface_json):
    network = tfjs_graph.convert(mobileface_json, "data", ["n", 112, 112, 3])
    g = Graph()
    pixels = g.op("Mul", [g.op("Add", [g.op("Mul", ["input.1", g.const(0.5)]), g.const(0.5)]), g.const(255.0)])
    nhwc = g.op("Transpose", [pixels], perm=[0, 2, 3, 1])
    (embedding,) = g.embed(network, "mobileface/", {"data": nhwc})
    g.op("Pad", [embedding, g.const([0, 0, 0, CONTRACT_EMBEDDING - EMBEDDING], np.int64)], "embedding")
    inputs = [helper.make_tensor_value_info("input.1", TensorProto.FLOAT, ["n", 3, 112, 112])]
    outputs = [helper.make_tensor_value_info("embedding", TensorProto.FLOAT, ["n", CONTRACT_EMBEDDING])]
    return g.model("face_recognition_mobileface", inputs, outputs, "MobileFace (MIT), 256 values padded to 512")
