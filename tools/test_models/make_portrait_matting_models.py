"""Contract models of portrait matting, written under the folder given as the first argument. Each maps the
channel mean of the normalised input to a logit, so a white area reads nearly opaque and a black one nearly
transparent:

  birefnet_portrait/birefnet_portrait_fp16.onnx  "input" [1,3,1024,1024] -> [1,1,1024,1024] in f16
  variants/matting_f32.onnx                      the same in f32
  variants/matting_three_dim.onnx                f32 without the channel axis: [1,1024,1024]
  variants/matting_two_dim.onnx                  f32 [1024,1024] (an unsupported mask shape)
  variants/matting_integer.onnx                  32-bit integers (an unsupported output type)
"""

import os
import sys

import numpy as np
from onnx import TensorProto, helper

from tiny_onnx import constant, save_model, tensor

SIDE = 1024
MEAN = np.array([0.485, 0.456, 0.406])
STD = np.array([0.229, 0.224, 0.225])
WHITE = float(((1 - MEAN) / STD).mean())
BLACK = float(((0 - MEAN) / STD).mean())
# Logit +8 for white, −8 for black: alpha 255 and 0 after the logistic function.
K = 16.0 / (WHITE - BLACK)
B = 8.0 - K * WHITE


def logits_nodes(out):
    return [
        helper.make_node("ReduceMean", ["input"], ["mean"], axes=[1], keepdims=1),
        helper.make_node("Mul", ["mean", "k"], ["scaled"]),
        helper.make_node("Add", ["scaled", "b"], [out]),
    ]


def weights():
    return [constant("k", np.array(K, dtype=np.float32)), constant("b", np.array(B, dtype=np.float32))]


def write(path, tail, out_shape, out_type, extra=()):
    nodes = logits_nodes("logits") + tail
    save_model(path, nodes, [tensor("input", [1, 3, SIDE, SIDE])], [tensor("output", out_shape, out_type)],
               weights() + list(extra), name=os.path.basename(path))


def main(folder):
    four = [1, 1, SIDE, SIDE]
    write(os.path.join(folder, "birefnet_portrait", "birefnet_portrait_fp16.onnx"),
          [helper.make_node("Cast", ["logits"], ["output"], to=TensorProto.FLOAT16)], four, TensorProto.FLOAT16)
    write(os.path.join(folder, "variants", "matting_f32.onnx"), [helper.make_node("Identity", ["logits"], ["output"])],
          four, TensorProto.FLOAT)
    write(os.path.join(folder, "variants", "matting_three_dim.onnx"),
          [helper.make_node("Squeeze", ["logits", "axes"], ["output"])], [1, SIDE, SIDE], TensorProto.FLOAT,
          [constant("axes", np.array([1], dtype=np.int64))])
    write(os.path.join(folder, "variants", "matting_two_dim.onnx"),
          [helper.make_node("Squeeze", ["logits", "axes"], ["output"])], [SIDE, SIDE], TensorProto.FLOAT,
          [constant("axes", np.array([0, 1], dtype=np.int64))])
    write(os.path.join(folder, "variants", "matting_integer.onnx"),
          [helper.make_node("Cast", ["logits"], ["output"], to=TensorProto.INT32)], four, TensorProto.INT32)


if __name__ == "__main__":
    main(sys.argv[1])
