"""Contract models of the portrait-retouch pack and the inpaint model, written under the folder given as
the first argument by their relative model paths. Each output is a plain function of its inputs:

  apbn/generator.onnx                 "input" [1,3,512,512] -> [1,3,512,512] = tanh(input)
  apbn/skin_segmentation.onnx         "input" [H,W,3] f32 0..255 -> [H,W] = channel mean / 255
  apbn/detection_unet_fp16.onnx       "input" [1,3,768,768] -> [1,1,768,768] logits = channel mean
  apbn/inpainting_net.onnx            "image" [1,3,576,576], "mask" [1,1,576,576] -> image * mask
  rtmpose/rtmpose_m_256x192_fp16.onnx "input" [1,3,256,192] -> simcc_x [1,17,384], simcc_y [1,17,512]: the
                                      input mean times a fixed ramp per key point
  rtmpose/rtmpose_standing.onnx       the same contract, a standing person: key point k peaks (value 1) at its
                                      own bin of a fixed skeleton, moved by 4 bins per unit of the input mean
  fbbr/fbbr_flow_generator_gpu_fp16.onnx  "image" [1,3,256,256], "skeleton_map" [1,13,256,256] -> flow
                                      [1,256,256,2] = first two image planes + the skeleton mean, interleaved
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


# A standing person in the 192 x 256 input, (x, y) in pixels per COCO key point.
STANDING_SKELETON = [(96, 30), (100, 26), (92, 26), (106, 30), (86, 30), (120, 60), (72, 60), (128, 100), (64, 100),
                     (130, 135), (62, 135), (110, 140), (82, 140), (112, 190), (80, 190), (112, 240), (80, 240)]


def peaked_curves(bins, centres, name):
    """Nodes of curve = 1 - 0.05 * |bin - centre - shift|, which peaks at the bin nearest centre + shift."""
    index = np.tile(np.arange(bins, dtype=np.float32), (1, 17, 1))
    centre = np.array(centres, dtype=np.float32).reshape(1, 17, 1)
    nodes = [
        helper.make_node("Sub", [name + "_index", name + "_centre"], [name + "_offset"]),
        helper.make_node("Sub", [name + "_offset", "shift"], [name + "_moved"]),
        helper.make_node("Abs", [name + "_moved"], [name + "_distance"]),
        helper.make_node("Mul", [name + "_distance", "falloff"], [name + "_drop"]),
        helper.make_node("Sub", ["one", name + "_drop"], [name]),
    ]
    return nodes, [constant(name + "_index", index), constant(name + "_centre", centre)]


def rtmpose_standing(path):
    x_nodes, x_inits = peaked_curves(384, [2 * x for x, _ in STANDING_SKELETON], "simcc_x")
    y_nodes, y_inits = peaked_curves(512, [2 * y for _, y in STANDING_SKELETON], "simcc_y")
    nodes = [
        helper.make_node("ReduceMean", ["input"], ["mean"], keepdims=1),
        helper.make_node("Reshape", ["mean", "scalar_shape"], ["m"]),
        helper.make_node("Mul", ["m", "bins_per_unit"], ["shift"]),
    ] + x_nodes + y_nodes
    inits = [constant("scalar_shape", np.array([1, 1, 1], dtype=np.int64)),
             constant("bins_per_unit", np.array(4.0, dtype=np.float32)),
             constant("falloff", np.array(0.05, dtype=np.float32)),
             constant("one", np.array(1.0, dtype=np.float32))] + x_inits + y_inits
    save_model(path, nodes, [tensor("input", [1, 3, 256, 192])],
               [tensor("simcc_x", [1, 17, 384]), tensor("simcc_y", [1, 17, 512])], inits)


def fbbr(path):
    nodes = [
        helper.make_node("Slice", ["image", "start", "end", "axis"], ["planes"]),
        channel_mean("skeleton_map", "skeleton", 1),
        helper.make_node("Add", ["planes", "skeleton"], ["planar_flow"]),
        helper.make_node("Transpose", ["planar_flow"], ["flow"], perm=[0, 2, 3, 1]),
    ]
    inits = [constant("start", np.array([0], dtype=np.int64)), constant("end", np.array([2], dtype=np.int64)),
             constant("axis", np.array([1], dtype=np.int64))]
    save_model(path, nodes, [tensor("image", [1, 3, 256, 256]), tensor("skeleton_map", [1, 13, 256, 256])],
               [tensor("flow", [1, 256, 256, 2])], inits)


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
    rtmpose_standing(os.path.join(folder, "rtmpose", "rtmpose_standing.onnx"))
    fbbr(os.path.join(folder, "fbbr", "fbbr_flow_generator_gpu_fp16.onnx"))
    lama(os.path.join(folder, "lama", "lama_fourier_fp32.onnx"))


if __name__ == "__main__":
    main(sys.argv[1])
