"""A measured face quality in place of a learned one, which no registry here ships: the face-quality
contract's [1,3,112,112] on (p − 127.5)/128 in, one score in 0..1 out.

The score is sharpness × exposure of the aligned face's middle 80 × 80 pixels (the template's edges may
reach beyond the photo). Sharpness is the Laplacian's energy over the luminance variance, so that it does
not change with brightness, mapped by r / (r + 0.1); exposure is 1 between a mean luminance of 0.12 and
0.87 and falls to 0 at 0.03 and 0.97. On the real photos of the tests sharp faces score 0.8 and more,
faces blurred by a Gaussian of 4 pixels 0.2 and less, so the usual threshold of 0.3 keeps every sharp,
dark or small face and drops the blurred ones."""

import numpy as np
from onnx import TensorProto, helper

from graph_parts import Graph

SIDE = 112
MARGIN = 16
SHARPNESS_HALF = 0.1  # the energy ratio that scores 0.5
DARK = (0.03, 0.12)  # mean luminance where exposure rises from 0 to 1
BRIGHT = (0.87, 0.97)  # and where it falls back to 0
LUMA = (0.299, 0.587, 0.114)


def ramp(g, x, low, high, rising):
    """0 → 1 from low to high (or 1 → 0), clipped."""
    t = g.op("Div", [g.op("Sub", [x, g.const(low)]), g.const(high - low)])
    if not rising:
        t = g.op("Sub", [g.const(1.0), t])
    return g.op("Clip", [t, g.const(0.0), g.const(1.0)])


def fit():
    g = Graph()
    pixels = g.op("Div", [g.op("Add", [g.op("Mul", ["input", g.const(128.0)]), g.const(127.5)]), g.const(255.0)])
    luma = g.op("Conv", [pixels, g.const(np.array(LUMA, np.float32).reshape(1, 3, 1, 1))])
    middle = g.op("Slice", [luma, g.const([MARGIN, MARGIN], np.int64), g.const([SIDE - MARGIN, SIDE - MARGIN], np.int64),
                            g.const([2, 3], np.int64)])
    laplacian = np.array([[0, 1, 0], [1, -4, 1], [0, 1, 0]], np.float32).reshape(1, 1, 3, 3)
    edges = g.op("Conv", [middle, g.const(laplacian)])
    energy = g.op("ReduceMean", [g.op("Mul", [edges, edges])], keepdims=0)
    mean = g.op("ReduceMean", [middle], keepdims=0)
    centred = g.op("Sub", [middle, mean])
    variance = g.op("ReduceMean", [g.op("Mul", [centred, centred])], keepdims=0)
    ratio = g.op("Div", [energy, g.op("Add", [variance, g.const(1e-4)])])
    sharpness = g.op("Div", [ratio, g.op("Add", [ratio, g.const(SHARPNESS_HALF)])])
    exposure = g.op("Mul", [ramp(g, mean, *DARK, rising=True), ramp(g, mean, *BRIGHT, rising=False)])
    g.op("Reshape", [g.op("Mul", [sharpness, exposure]), g.const([1, 1], np.int64)], "quality")
    inputs = [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, SIDE, SIDE])]
    outputs = [helper.make_tensor_value_info("quality", TensorProto.FLOAT, [1, 1])]
    return g.model("measured_face_quality", inputs, outputs, "Measured sharpness × exposure, not a learned quality")
