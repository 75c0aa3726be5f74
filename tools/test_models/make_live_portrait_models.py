"""Contract models of the face re-animation pack, written under the folder given as the first argument.
Their results mean nothing; every output is a simple function of the input that tests recompute.
m = (mR, mG, mB) are the channel means of an image input.

live_portrait/ (and live_portrait_no_landmark/ without landmark.onnx):
  appearance_feature_extractor.onnx  "img" [1,3,256,256] -> [1,32,16,64,64]: channel c (any depth) is the
                                     4x4 average pool of colour c % 3.
  motion_extractor.onnx              "img" [1,3,256,256] -> seven outputs:
                                     pitch/yaw/roll [1,66]: bin i = 8 (m_c - 0.5)(i - 32.5) / 32.5, c = R, G, B;
                                     t [1,3] = 0.1 (m - 0.5); exp [1,21,3]: value k = 0.01 (k % 7 - 3)(mR + mG + mB - 1.5);
                                     scale [1,1] = 1 + 0.1 (mB - 0.5); kp [1,21,3] = CANONICAL_KP (fixed).
  generator_fix_grid.onnx            "feature_3d", "kp_driving", "kp_source" -> [1,3,512,512]: channels 0..2 of
                                     depth 0 of the volume, nearest x8, plus the mean of kp_driving - kp_source,
                                     clipped to 0..1.
  stitching.onnx                     "input" [1,126] -> [1,65]: out_j = 0.01 * sum of input_i with i % 65 == j.
  stitching_eye.onnx                 "input" [1,66] -> [1,63], same map with 63.
  stitching_lip.onnx                 "input" [1,65] -> [1,63], same map with 63.
  landmark.onnx                      "input" [1,3,224,224] -> a decoy [1,405] of zeros, then [1,406]: the 203
                                     points of face_layout() (crop fractions), their y offsets from the eye and
                                     mouth centres times (0.5 + mB), all points moved by 0.1 (mR - 0.5, mG - 0.5).

live_portrait_variants/: stitching_eye_62.onnx (62 values), landmark_405.onnx (second output of 405 values),
stitching_64.onnx (64 values), motion_extractor_six.onnx (no kp output)."""

import math
import os
import sys

import numpy as np
from onnx import helper

from tiny_onnx import constant, save_model, tensor

PARTS = ["appearance_feature_extractor", "motion_extractor", "generator_fix_grid", "stitching", "stitching_eye",
         "stitching_lip"]
BINS = 66


def canonical_kp():
    """21 points on a small ring at three depths, a fixed face-like cloud."""
    points = []
    for i in range(21):
        angle = 2.0 * math.pi * i / 21.0
        points.append((0.3 * math.cos(angle), 0.3 * math.sin(angle), 0.05 * (i % 3 - 1)))
    return np.array(points, dtype=np.float32).reshape(1, 63)


def ellipse(first, count, cx, cy, a, b, centres, offsets):
    """Points first..first+count-1 around (cx, cy): first at the left end, a quarter later the top."""
    for k in range(count):
        angle = 2.0 * math.pi * k / count
        centres[first + k] = (cx - a * math.cos(angle), cy)
        offsets[first + k] = (0.0, -b * math.sin(angle))


def face_layout():
    """Centres and y offsets of the 203 crop points: eye corners 0/12 and 24/36, lids 6/18 and 30/42, mouth
    corners 48/66, lips 90/102, the rest on the face outline."""
    centres = np.zeros((203, 2), dtype=np.float32)
    offsets = np.zeros((203, 2), dtype=np.float32)
    ellipse(0, 24, 0.38, 0.45, 0.06, 0.02, centres, offsets)
    ellipse(24, 24, 0.62, 0.45, 0.06, 0.02, centres, offsets)
    ellipse(48, 36, 0.50, 0.68, 0.08, 0.03, centres, offsets)
    ellipse(84, 24, 0.50, 0.68, 0.05, 0.02, centres, offsets)
    for k in range(108, 203):
        angle = 2.0 * math.pi * (k - 108) / 95.0
        centres[k] = (0.5 + 0.3 * math.cos(angle), 0.55 + 0.38 * math.sin(angle))
    return centres, offsets


def modulo_map(inputs, outputs):
    weights = np.zeros((inputs, outputs), dtype=np.float32)
    for i in range(inputs):
        weights[i, i % outputs] = 0.01
    return weights


def means_nodes(source):
    """[1,3,H,W] -> "means" [1,3]."""
    return [helper.make_node("ReduceMean", [source], ["means"], axes=[2, 3], keepdims=0)]


def linear_output(name, weights, bias):
    """name = means @ weights + bias."""
    return ([helper.make_node("MatMul", ["means", f"{name}_w"], [f"{name}_mm"]),
             helper.make_node("Add", [f"{name}_mm", f"{name}_b"], [name])],
            [constant(f"{name}_w", weights.astype(np.float32)), constant(f"{name}_b", bias.astype(np.float32))])


def appearance(path):
    weights = np.zeros((512, 3, 1, 1), dtype=np.float32)
    for channel in range(512):
        weights[channel, (channel // 16) % 3, 0, 0] = 1.0
    nodes = [
        helper.make_node("AveragePool", ["img"], ["pooled"], kernel_shape=[4, 4], strides=[4, 4]),
        helper.make_node("Conv", ["pooled", "spread"], ["planes"]),
        helper.make_node("Reshape", ["planes", "shape"], ["volume"]),
    ]
    inits = [constant("spread", weights), constant("shape", np.array([1, 32, 16, 64, 64], dtype=np.int64))]
    save_model(path, nodes, [tensor("img", [1, 3, 256, 256])], [tensor("volume", [1, 32, 16, 64, 64])], inits)


def motion(path, outputs):
    steps = (np.arange(BINS, dtype=np.float32) - 32.5) / 32.5 * 8.0
    specs = []
    for channel, name in enumerate(("pitch", "yaw", "roll")):
        weights = np.zeros((3, BINS), dtype=np.float32)
        weights[channel] = steps
        specs.append((name, weights, -0.5 * weights.sum(axis=0, keepdims=True), [1, BINS]))
    specs.append(("t", 0.1 * np.eye(3, dtype=np.float32), np.full((1, 3), -0.05, dtype=np.float32), [1, 3]))
    pattern = np.array([0.01 * (k % 7 - 3) for k in range(63)], dtype=np.float32)
    specs.append(("exp_flat", np.tile(pattern, (3, 1)), (-1.5 * pattern).reshape(1, 63), [1, 21, 3]))
    specs.append(("scale", np.array([[0.0], [0.0], [0.1]], dtype=np.float32), np.array([[0.95]], dtype=np.float32),
                  [1, 1]))
    specs.append(("kp_flat", np.zeros((3, 63), dtype=np.float32), canonical_kp(), [1, 21, 3]))
    nodes, inits, graph_outputs = means_nodes("img"), [], []
    for name, weights, bias, shape in specs[:outputs]:
        more_nodes, more_inits = linear_output(name, weights, bias)
        nodes += more_nodes
        inits += more_inits
        if name.endswith("_flat"):
            out = name[:-len("_flat")]
            nodes.append(helper.make_node("Reshape", [name, "shape_21_3"], [out]))
            name = out
        graph_outputs.append(tensor(name, shape))
    inits.append(constant("shape_21_3", np.array([1, 21, 3], dtype=np.int64)))
    save_model(path, nodes, [tensor("img", [1, 3, 256, 256])], graph_outputs, inits)


def generator(path):
    nodes = [
        helper.make_node("Slice", ["feature_3d", "starts", "ends", "axes"], ["colours"]),
        helper.make_node("Reshape", ["colours", "shape"], ["planes"]),
        helper.make_node("Resize", ["planes", "", "scales"], ["large"], mode="nearest"),
        helper.make_node("Sub", ["kp_driving", "kp_source"], ["moved"]),
        helper.make_node("ReduceMean", ["moved"], ["shift"], keepdims=0),
        helper.make_node("Add", ["large", "shift"], ["shifted"]),
        helper.make_node("Clip", ["shifted", "low", "high"], ["out"]),
    ]
    inits = [constant("starts", np.array([0, 0], dtype=np.int64)), constant("ends", np.array([3, 1], dtype=np.int64)),
             constant("axes", np.array([1, 2], dtype=np.int64)),
             constant("shape", np.array([1, 3, 64, 64], dtype=np.int64)),
             constant("scales", np.array([1, 1, 8, 8], dtype=np.float32)),
             constant("low", np.float32(0.0)), constant("high", np.float32(1.0))]
    save_model(path, nodes,
               [tensor("feature_3d", [1, 32, 16, 64, 64]), tensor("kp_driving", [1, 21, 3]),
                tensor("kp_source", [1, 21, 3])],
               [tensor("out", [1, 3, 512, 512])], inits)


def linear_map(path, inputs, outputs):
    nodes = [helper.make_node("MatMul", ["input", "weights"], ["output"])]
    save_model(path, nodes, [tensor("input", [1, inputs])], [tensor("output", [1, outputs])],
               [constant("weights", modulo_map(inputs, outputs))])


def landmark(path, values):
    centres, offsets = face_layout()
    weights = np.zeros((3, 406), dtype=np.float32)
    weights[0, 0::2] = 0.1
    weights[1, 1::2] = 0.1
    weights[2] = offsets.reshape(-1)
    bias = centres.reshape(-1) + 0.5 * offsets.reshape(-1) - 0.05
    nodes, inits = linear_output("points_full", weights, bias.reshape(1, 406))
    nodes = means_nodes("input") + nodes + [
        helper.make_node("Slice", ["points_full", "zero", "count", "axis1"], ["points"]),
        helper.make_node("Mul", ["points", "nothing"], ["scaled_decoy"]),
        helper.make_node("Slice", ["scaled_decoy", "zero", "decoy_count", "axis1"], ["decoy"]),
    ]
    inits += [constant("zero", np.array([0], dtype=np.int64)), constant("count", np.array([values], dtype=np.int64)),
              constant("decoy_count", np.array([405], dtype=np.int64)),
              constant("axis1", np.array([1], dtype=np.int64)), constant("nothing", np.float32(0.0))]
    save_model(path, nodes, [tensor("input", [1, 3, 224, 224])],
               [tensor("decoy", [1, 405]), tensor("points", [1, values])], inits)


def write_pack(folder, with_landmark):
    appearance(os.path.join(folder, "appearance_feature_extractor.onnx"))
    motion(os.path.join(folder, "motion_extractor.onnx"), 7)
    generator(os.path.join(folder, "generator_fix_grid.onnx"))
    linear_map(os.path.join(folder, "stitching.onnx"), 126, 65)
    linear_map(os.path.join(folder, "stitching_eye.onnx"), 66, 63)
    linear_map(os.path.join(folder, "stitching_lip.onnx"), 65, 63)
    if with_landmark:
        landmark(os.path.join(folder, "landmark.onnx"), 406)


def write_variants(folder):
    linear_map(os.path.join(folder, "stitching_eye_62.onnx"), 66, 62)
    landmark(os.path.join(folder, "landmark_405.onnx"), 405)
    linear_map(os.path.join(folder, "stitching_64.onnx"), 126, 64)
    motion(os.path.join(folder, "motion_extractor_six.onnx"), 6)


def main(out_dir):
    write_pack(os.path.join(out_dir, "live_portrait"), True)
    write_pack(os.path.join(out_dir, "live_portrait_no_landmark"), False)
    write_variants(os.path.join(out_dir, "live_portrait_variants"))


if __name__ == "__main__":
    main(sys.argv[1])
