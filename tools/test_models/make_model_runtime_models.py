"""Test models of the engine's model runtime, written under the folder given as the first argument:

  affine.onnx                      "input" [1,3,8,8] -> "output" = 2 * input + 1
  real_esrgan/RealESRGAN_x2.onnx   "input" [1,3,H,W] -> "output" [1,3,2H,2W] (nearest), likewise _x4 with 4
  live_portrait/<part>.onnx        the contract models of make_live_portrait_models.py, landmark.onnx included
  live_portrait_no_landmark/...    the same without landmark.onnx
  live_portrait_variants/...       its wrong variants for the error paths
  matmul_1ms.onnx                  "input" [128,512] -> two dense layers of 512; about a millisecond a run
"""

import os
import sys

import numpy as np
from onnx import helper

from make_live_portrait_models import write_pack, write_variants
from tiny_onnx import constant, save_model, tensor


def affine(path):
    save_model(
        path,
        [helper.make_node("Mul", ["input", "two"], ["doubled"]), helper.make_node("Add", ["doubled", "one"], ["output"])],
        [tensor("input", [1, 3, 8, 8])],
        [tensor("output", [1, 3, 8, 8])],
        [constant("two", np.float32(2.0)), constant("one", np.float32(1.0))],
        name="affine",
    )


def upscale(path, scale):
    save_model(
        path,
        [helper.make_node("Resize", ["input", "", "scales"], ["output"], mode="nearest")],
        [tensor("input", [1, 3, "height", "width"])],
        [tensor("output", [1, 3, "out_height", "out_width"])],
        [constant("scales", np.array([1, 1, scale, scale], dtype=np.float32))],
        name=f"upscale_x{scale}",
    )


def matmul_1ms(path):
    rng = np.random.default_rng(7)
    weights = [rng.standard_normal((512, 512), dtype=np.float32) * 0.05 for _ in range(2)]
    save_model(
        path,
        [
            helper.make_node("MatMul", ["input", "w1"], ["hidden"]),
            helper.make_node("Relu", ["hidden"], ["activated"]),
            helper.make_node("MatMul", ["activated", "w2"], ["output"]),
        ],
        [tensor("input", [128, 512])],
        [tensor("output", [128, 512])],
        [constant("w1", weights[0]), constant("w2", weights[1])],
        name="matmul_1ms",
    )


def main(out_dir):
    affine(os.path.join(out_dir, "affine.onnx"))
    upscale(os.path.join(out_dir, "real_esrgan", "RealESRGAN_x2.onnx"), 2)
    upscale(os.path.join(out_dir, "real_esrgan", "RealESRGAN_x4.onnx"), 4)
    write_pack(os.path.join(out_dir, "live_portrait"), True)
    write_pack(os.path.join(out_dir, "live_portrait_no_landmark"), False)
    write_variants(os.path.join(out_dir, "live_portrait_variants"))
    matmul_1ms(os.path.join(out_dir, "matmul_1ms.onnx"))


if __name__ == "__main__":
    main(sys.argv[1])
