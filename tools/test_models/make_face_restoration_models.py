"""Contract models of the face restoration network: input "input" [1,3,512,512] float and the scalar f64
"weight"; output 0 [1,3,512,512] = input x (1 - 2 x weight). Weight 0 gives back the aligned face, weight 1
its negative, so the weight really reaches the model.

Writes codeformer/codeformer.onnx and its variants beside it: codeformer_half_side.onnx answers the top-left
[1,3,256,256] of the same product, codeformer_chw.onnx drops the batch axis ([3,512,512]) and
codeformer_one_channel.onnx keeps only the red plane ([1,1,512,512])."""

import sys

import numpy as np
from onnx import TensorProto, helper

from tiny_onnx import constant, save_model, tensor


def product_nodes():
    return [
        helper.make_node("Cast", ["weight"], ["weight_f"], to=TensorProto.FLOAT),
        helper.make_node("Mul", ["weight_f", "minus_two"], ["scaled_weight"]),
        helper.make_node("Add", ["scaled_weight", "one"], ["factor"]),
        helper.make_node("Mul", ["input", "factor"], ["product"]),
    ]


def product_constants():
    return [constant("minus_two", np.array(-2.0, dtype=np.float32)), constant("one", np.array(1.0, dtype=np.float32))]


def slice_nodes(starts, ends, axes, output):
    inits = [
        constant(f"{output}_starts", np.array(starts, dtype=np.int64)),
        constant(f"{output}_ends", np.array(ends, dtype=np.int64)),
        constant(f"{output}_axes", np.array(axes, dtype=np.int64)),
    ]
    node = helper.make_node("Slice", ["product", f"{output}_starts", f"{output}_ends", f"{output}_axes"], [output])
    return [node], inits


def build(path, variant):
    nodes, inits = product_nodes(), product_constants()
    if variant == "plain":
        nodes.append(helper.make_node("Identity", ["product"], ["output"]))
        shape = [1, 3, 512, 512]
    elif variant == "half_side":
        more, more_inits = slice_nodes([0, 0], [256, 256], [2, 3], "output")
        nodes, inits, shape = nodes + more, inits + more_inits, [1, 3, 256, 256]
    elif variant == "chw":
        inits.append(constant("axis0", np.array([0], dtype=np.int64)))
        nodes.append(helper.make_node("Squeeze", ["product", "axis0"], ["output"]))
        shape = [3, 512, 512]
    else:
        more, more_inits = slice_nodes([0], [1], [1], "output")
        nodes, inits, shape = nodes + more, inits + more_inits, [1, 1, 512, 512]
    inputs = [tensor("input", [1, 3, 512, 512]), tensor("weight", [], TensorProto.DOUBLE)]
    save_model(path, nodes, inputs, [tensor("output", shape)], inits, name="face_restoration")


if __name__ == "__main__":
    folder = sys.argv[1]
    build(f"{folder}/codeformer/codeformer.onnx", "plain")
    for variant in ("half_side", "chw", "one_channel"):
        build(f"{folder}/codeformer/codeformer_{variant}.onnx", variant)
