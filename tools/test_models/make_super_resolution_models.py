"""Contract models of super resolution, written under the folder given as the first argument. Each enlarges
by nearest neighbour, so the whole enlarged photo equals the pixel replication of its input:

  real_esrgan/RealESRGAN_x2.onnx   "input" [1,3,H,W]   -> "output" [1,3,2H,2W]
  real_esrgan/RealESRGAN_x4.onnx   "input" [1,3,64,64] -> "output" [1,3,256,256]
  variants/x2_three_dim.onnx       the x2 output without its batch axis: [3,2H,2W]
  variants/x2_smaller.onnx         no enlargement: [1,3,H,W]
  variants/x2_larger.onnx          the x2 output padded with 1.0 by 6 columns right and 2 rows below
  variants/x2_integer.onnx         the x2 output as 32-bit integers
  variants/x4_position_ramp.onnx   the x4 contract's shapes; a bilinear enlargement scaled by 0.8 plus a ramp
                                   over the block's own positions, so that overlapping blocks disagree
"""

import os
import sys

import numpy as np
from onnx import TensorProto, helper

from tiny_onnx import constant, save_model, tensor


def enlarge(scale, out="output"):
    return helper.make_node("Resize", ["input", "", f"scales_{scale}"], [out], mode="nearest")


def scales(scale):
    return constant(f"scales_{scale}", np.array([1, 1, scale, scale], dtype=np.float32))


def x2(path):
    save_model(path, [enlarge(2)], [tensor("input", [1, 3, "height", "width"])],
               [tensor("output", [1, 3, "out_height", "out_width"])], [scales(2)], name="sr_x2")


def x4(path):
    save_model(path, [enlarge(4)], [tensor("input", [1, 3, 64, 64])], [tensor("output", [1, 3, 256, 256])],
               [scales(4)], name="sr_x4")


def three_dim(path):
    nodes = [enlarge(2, "big"), helper.make_node("Squeeze", ["big", "axes"], ["output"])]
    save_model(path, nodes, [tensor("input", [1, 3, "height", "width"])],
               [tensor("output", [3, "out_height", "out_width"])],
               [scales(2), constant("axes", np.array([0], dtype=np.int64))], name="sr_three_dim")


def smaller(path):
    save_model(path, [helper.make_node("Identity", ["input"], ["output"])], [tensor("input", [1, 3, "height", "width"])],
               [tensor("output", [1, 3, "height", "width"])], name="sr_smaller")


def larger(path):
    nodes = [enlarge(2, "big"), helper.make_node("Pad", ["big", "pads", "fill"], ["output"], mode="constant")]
    pads = np.array([0, 0, 0, 0, 0, 0, 2, 6], dtype=np.int64)
    save_model(path, nodes, [tensor("input", [1, 3, "height", "width"])],
               [tensor("output", [1, 3, "out_height", "out_width"])],
               [scales(2), constant("pads", pads), constant("fill", np.array(1.0, dtype=np.float32))], name="sr_larger")


def integer(path):
    nodes = [enlarge(2, "big"), helper.make_node("Cast", ["big"], ["output"], to=TensorProto.INT32)]
    save_model(path, nodes, [tensor("input", [1, 3, "height", "width"])],
               [tensor("output", [1, 3, "out_height", "out_width"], TensorProto.INT32)], [scales(2)],
               name="sr_integer")


def position_ramp(path):
    ramp = (np.add.outer(np.arange(256), np.arange(256)) / 2040.0).astype(np.float32).reshape(1, 1, 256, 256)
    nodes = [helper.make_node("Resize", ["input", "", "scales_4"], ["big"], mode="linear"),
             helper.make_node("Mul", ["big", "gain"], ["scaled"]), helper.make_node("Add", ["scaled", "ramp"], ["output"])]
    save_model(path, nodes, [tensor("input", [1, 3, 64, 64])], [tensor("output", [1, 3, 256, 256])],
               [scales(4), constant("gain", np.array(0.8, dtype=np.float32)), constant("ramp", ramp)],
               name="sr_x4_position_ramp")


def main(folder):
    x2(os.path.join(folder, "real_esrgan", "RealESRGAN_x2.onnx"))
    x4(os.path.join(folder, "real_esrgan", "RealESRGAN_x4.onnx"))
    three_dim(os.path.join(folder, "variants", "x2_three_dim.onnx"))
    smaller(os.path.join(folder, "variants", "x2_smaller.onnx"))
    larger(os.path.join(folder, "variants", "x2_larger.onnx"))
    integer(os.path.join(folder, "variants", "x2_integer.onnx"))
    position_ramp(os.path.join(folder, "variants", "x4_position_ramp.onnx"))


if __name__ == "__main__":
    main(sys.argv[1])
