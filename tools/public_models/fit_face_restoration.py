"""The ESRGAN (RRDN) ×4 layers model of the super resolution package fitted to the face restoration contract:
the aligned face "input" [1,3,512,512] on (p − 127.5)/127.5 and the fidelity "weight" (f64 scalar) in, the
face [1,3,512,512] on −1..1 out.

A face the engine aligns at 512 × 512 has mostly been enlarged from a much smaller face in the photo, often a
shrunk, blurred or recompressed copy of it. The face is brought down to 128 × 128 by averaging each 4 × 4
block, about the resolution such a face truly carries, which also averages away JPEG blocks and ringing, and
the network draws it again at 512 × 512 with the edges and fine structure it learned from photos. The
restoration keeps the face's own colours and shading (the face smoothed by a Gaussian of 2 pixels) and lays
the network's detail over them (its drawing less its own smoothing), at twice the network's strength, which
on faces shrunk, blurred and recompressed brings the result closest to the undamaged face. The weight is the
fidelity: 1 answers the face as it came, and as it falls the result moves linearly to the restoration at 0.
It restores lost sharpness; it does not invent features that are not there, and a sharp face that truly
carries more than 128 pixels gets a harder, slightly drawn look toward a weight of 0."""

import numpy as np
from onnx import TensorProto, helper

import tfjs_layers
from graph_parts import Graph

SIDE = 512
SHRINK = 4  # the network's own scale
BASE_SIGMA = 2.0
DETAIL_GAIN = 2.0
HALF_LEVEL = 0.5 / 127.5


def gaussian(g, x, sigma):
    """A separable Gaussian of each colour plane, the edges mirrored."""
    radius = int(np.ceil(3 * sigma))
    taps = np.exp(-np.arange(-radius, radius + 1, dtype=np.float64) ** 2 / (2 * sigma * sigma))
    taps = (taps / taps.sum()).astype(np.float32)
    for kernel, pads in ((taps.reshape(1, 1, 1, -1), [0, 0, 0, radius, 0, 0, 0, radius]),
                         (taps.reshape(1, 1, -1, 1), [0, 0, radius, 0, 0, 0, radius, 0])):
        padded = g.op("Pad", [x, g.const(pads, np.int64)], mode="reflect")
        x = g.op("Conv", [padded, g.const(np.tile(kernel, (3, 1, 1, 1)))], group=3)
    return x


def fit(model_json):
    network = tfjs_layers.convert(model_json, [1, 3, SIDE // SHRINK, SIDE // SHRINK])
    g = Graph()
    unit = g.op("Mul", [g.op("Add", ["input", g.const(1.0)]), g.const(0.5)])  # −1..1 → 0..1
    small = g.op("AveragePool", [unit], kernel_shape=[SHRINK, SHRINK], strides=[SHRINK, SHRINK])
    (drawn,) = g.embed(network, "esrgan/", {"input": small})
    drawn = g.op("Sub", [g.op("Mul", [g.op("Clip", [drawn, g.const(0.0), g.const(1.0)]), g.const(2.0)]), g.const(1.0)])
    detail = g.op("Sub", [drawn, gaussian(g, drawn, BASE_SIGMA)])
    restored = g.op("Add", [gaussian(g, "input", BASE_SIGMA), g.op("Mul", [detail, g.const(DETAIL_GAIN)])])
    weight = g.op("Clip", [g.op("Cast", ["weight"], to=TensorProto.FLOAT), g.const(0.0), g.const(1.0)])
    blended = g.op("Add", [restored, g.op("Mul", [g.op("Sub", ["input", restored]), weight])])
    # The engine truncates the face's −1..1 back to levels; half a level up makes that a rounding, so a weight
    # of 1 gives back the very levels that came in.
    g.op("Clip", [g.op("Add", [blended, g.const(HALF_LEVEL)]), g.const(-1.0), g.const(1.0)], "output")
    inputs = [helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, SIDE, SIDE]),
              helper.make_tensor_value_info("weight", TensorProto.DOUBLE, [])]
    outputs = [helper.make_tensor_value_info("output", TensorProto.FLOAT, [1, 3, SIDE, SIDE])]
    return g.model("esrgan_face_restoration", inputs, outputs,
                   "ESRGAN thick x4 (MIT) detail on the face at 128 px, blended with the face by the fidelity")
