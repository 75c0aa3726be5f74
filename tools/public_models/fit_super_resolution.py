"""The ESRGAN (RRDN) layers models of the super resolution package fitted to the super resolution contract:
[1,3,H,W] on v/255 in, [1,3,sH,sW] on 0..1 out. The networks already read and write 0..1, so the fit is the
conversion, with the ×4 input fixed at 64 × 64 as the contract has it and the output clamped to 0..1."""

from onnx import TensorProto, helper

import tfjs_layers
from graph_parts import Graph


def fit_scale(model_json, input_shape, output_shape, doc):
    network = tfjs_layers.convert(model_json, input_shape)
    g = Graph()
    (out,) = g.embed(network, "esrgan/", {"input": "input"})
    g.op("Clip", [out, g.const(0.0), g.const(1.0)], "output")
    inputs = [helper.make_tensor_value_info("input", TensorProto.FLOAT, input_shape)]
    outputs = [helper.make_tensor_value_info("output", TensorProto.FLOAT, output_shape)]
    return g.model("super_resolution_esrgan", inputs, outputs, doc)


def fit_x4(model_json):
    return fit_scale(model_json, [1, 3, 64, 64], [1, 3, 256, 256], "ESRGAN thick ×4 (MIT)")


def fit_x2(model_json):
    return fit_scale(model_json, [1, 3, "h", "w"], [1, 3, "h2", "w2"], "ESRGAN thick ×2 (MIT)")
