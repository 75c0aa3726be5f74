"""Contract models of the portrait-retouch pack and the inpaint model, written under the folder given as
the first argument by their relative model paths. Each output is a plain function of its inputs:

  apbn/generator.onnx                 "input" [1,3,512,512] -> [1,3,512,512] = tanh(input)
  apbn/skin_segmentation.onnx         "input" [H,W,3] f32 0..255 -> [H,W] = channel mean / 255
  apbn/detection_unet_fp16.onnx       "input" [1,3,768,768] -> [1,1,768,768] logits = channel mean
  apbn/inpainting_net.onnx            "image" [1,3,576,576], "mask" [1,1,576,576] -> image * mask
  rtmpose/rtmpose_m_256x192_fp16.onnx "input" [1,3,256,192] -> simcc_x [1,17,384], simcc_y [1,17,512]: the
                                      input mean times a fixed ramp per key point
  fbbr/fbbr_flow_generator_gpu_fp16.onnx  "image" [1,3,256,256], "skeleton_map" [1,13,256,256] -> flow
                                      [1,2,256,256] = first two image planes + the skeleton mean
  lama/lama_fourier_fp32.onnx         "image" [1,3,512,512] 0..1, "mask" [1,1,512,512] -> image * 255 * (1 - mask)
"""

import os
import sys

import numpy as np
from onnx import helper

from tiny_onnx import constant, save_model, tensor


def channel_mean(source, out, axis):
    return helper.make_node("ReduceMean", [source], [out], axes=[axis], keepdims=1)


def generator(path):
    save_model(path, [helper.make_node("Tanh", ["input"], ["out"])],
               [tensor("input", [1, 3, 512, 512])], [tensor("out", [1, 3, 512, 512])])


def skin_segmentation(path):
    nodes = [
        helper.make_node("ReduceMean", ["input"], ["mean"], axes=[2], keepdims=0),
        helper.make_node("Div", ["mean", "full"], ["out"]),
    ]
    save_model(path, nodes, [tensor("input", ["h", "w", 3])], [tensor("out", ["h", "w"])],
               [constant("full", np.array(255.0, dtype=np.float32))])


def detection_unet(path):
    save_model(path, [channel_mean("input", "out", 1)],
               [tensor("input", [1, 3, 768, 768])], [tensor("out", [1, 1, 768, 768])])


def inpainting_net(path):
    save_model(path, [helper.make_node("Mul", ["image", "mask"], ["out"])],
               [tensor("image", [1, 3, 576, 576]), tensor("mask", [1, 1, 576, 576])], [tensor("out", [1, 3, 576, 576])])


def rtmpose(path):
    ramp_x = np.tile(np.linspace(0.0, 1.0, 384, dtype=np.float32), (1, 17, 1))
    ramp_y = np.tile(np.linspace(1.0, 0.0, 512, dtype=np.float32), (1, 17, 1))
    nodes = [
        helper.make_node("ReduceMean", ["input"], ["mean"], keepdims=1),
        helper.make_node("Reshape", ["mean", "scalar_shape"], ["m"]),
        helper.make_node("Mul", ["m", "ramp_x"], ["simcc_x"]),
        helper.make_node("Mul", ["m", "ramp_y"], ["simcc_y"]),
    ]
    inits = [constant("scalar_shape", np.array([1, 1, 1], dtype=np.int64)),
             constant("ramp_x", ramp_x), constant("ramp_y", ramp_y)]
    save_model(path, nodes, [tensor("input", [1, 3, 256, 192])],
               [tensor("simcc_x", [1, 17, 384]), tensor("simcc_y", [1, 17, 512])], inits)


def fbbr(path):
    nodes = [
        helper.make_node("Slice", ["image", "start", "end", "axis"], ["planes"]),
        channel_mean("skeleton_map", "skeleton", 1),
        helper.make_node("Add", ["planes", "skeleton"], ["flow"]),
    ]
    inits = [constant("start", np.array([0], dtype=np.int64)), constant("end", np.array([2], dtype=np.int64)),
             constant("axis", np.array([1], dtype=np.int64))]
    save_model(path, nodes, [tensor("image", [1, 3, 256, 256]), tensor("skeleton_map", [1, 13, 256, 256])],
               [tensor("flow", [1, 2, 256, 256])], inits)


def lama(path):
    nodes = [
        helper.make_node("Sub", ["one", "mask"], ["keep"]),
        helper.make_node("Mul", ["image", "keep"], ["kept"]),
        helper.make_node("Mul", ["kept", "full"], ["out"]),
    ]
    inits = [constant("one", np.array(1.0, dtype=np.float32)), constant("full", np.array(255.0, dtype=np.float32))]
    save_model(path, nodes, [tensor("image", [1, 3, 512, 512]), tensor("mask", [1, 1, 512, 512])],
               [tensor("out", [1, 3, 512, 512])], inits)


def main(folder):
    generator(os.path.join(folder, "apbn", "generator.onnx"))
    skin_segmentation(os.path.join(folder, "apbn", "skin_segmentation.onnx"))
    detection_unet(os.path.join(folder, "apbn", "detection_unet_fp16.onnx"))
    inpainting_net(os.path.join(folder, "apbn", "inpainting_net.onnx"))
    rtmpose(os.path.join(folder, "rtmpose", "rtmpose_m_256x192_fp16.onnx"))
    fbbr(os.path.join(folder, "fbbr", "fbbr_flow_generator_gpu_fp16.onnx"))
    lama(os.path.join(folder, "lama", "lama_fourier_fp32.onnx"))


if __name__ == "__main__":
    main(sys.argv[1])
