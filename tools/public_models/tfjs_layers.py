"""Converts a TF.js layers model (a Keras functional model: model.json + weight shards) into an ONNX graph
in NCHW. Known layers: InputLayer, Conv2D, Activation, Add, Concatenate, and the two custom layers of the
super resolution package: MultiplyBeta (x · beta) and PixelShuffle<n>x (depth to space, TensorFlow's
channel order). Any other layer stops the conversion with its name."""

import json
import os

import numpy as np
from onnx import TensorProto, helper

from graph_parts import Graph
from tfjs_graph import ConversionError, read_weights

_ACTIVATIONS = {"relu": "Relu", "sigmoid": "Sigmoid", "tanh": "Tanh"}


def _activation(g, x, name, kind):
    if kind == "linear":
        return g.op("Identity", [x], name)
    if kind not in _ACTIVATIONS:
        raise ConversionError(f"{name}: activation {kind} is not known")
    return g.op(_ACTIVATIONS[kind], [x], name)


def _conv(g, layer, x, weights):
    c = layer["config"]
    if c.get("data_format", "channels_last") != "channels_last" or c.get("groups", 1) != 1:
        raise ConversionError(f"{c['name']}: only channels-last convolutions without groups are known")
    kernel = weights[f"{c['name']}/kernel"].astype(np.float32).transpose(3, 2, 0, 1)
    inputs = [x, g.const(np.ascontiguousarray(kernel))]
    if c.get("use_bias", True):
        inputs.append(g.const(weights[f"{c['name']}/bias"].astype(np.float32)))
    pads = {"auto_pad": "SAME_UPPER"} if c["padding"] == "same" else {"pads": [0, 0, 0, 0]}
    y = g.op("Conv", inputs, strides=list(c["strides"]), dilations=list(c["dilation_rate"]),
             kernel_shape=list(c["kernel_size"]), **pads)
    return _activation(g, y, c["name"], c.get("activation", "linear"))


def _layer(g, layer, inputs, weights):
    kind = layer["class_name"]
    name = layer["config"]["name"]
    if kind == "Conv2D":
        return _conv(g, layer, inputs[0], weights)
    if kind == "Activation":
        return _activation(g, inputs[0], name, layer["config"]["activation"])
    if kind == "Add":
        out = inputs[0]
        for other in inputs[1:]:
            out = g.op("Add", [out, other])
        return g.op("Identity", [out], name)
    if kind == "Concatenate":
        axis = layer["config"].get("axis", -1)
        if axis not in (-1, 3):
            raise ConversionError(f"{name}: concatenation on axis {axis} is not known")
        return g.op("Concat", inputs, name, axis=1)
    if kind == "MultiplyBeta":
        return g.op("Mul", [inputs[0], g.const(np.float32(layer["config"].get("beta", 0.2)))], name)
    if kind.startswith("PixelShuffle"):
        return g.op("DepthToSpace", [inputs[0]], name, blocksize=int(layer["config"]["scale"]), mode="DCR")
    raise ConversionError(f"layer {kind} ({name}) is not known")


def convert(model_json_path, input_shape):
    """The layers model as an ONNX graph with one NCHW input "input" of `input_shape` and one output
    "output"."""
    with open(model_json_path, encoding="utf-8") as f:
        model_json = json.load(f)
    if model_json.get("format") != "layers-model":
        raise ConversionError(f"{model_json_path} is a {model_json.get('format')}, not a layers model")
    config = model_json["modelTopology"]["model_config"]["config"]
    weights = read_weights(os.path.dirname(model_json_path), model_json["weightsManifest"])
    g = Graph()
    tensors = {}
    for layer in config["layers"]:
        name = layer["config"]["name"]
        if layer["class_name"] == "InputLayer":
            tensors[name] = "input"
            continue
        inbound = layer["inbound_nodes"][0] if layer["inbound_nodes"] else []
        tensors[name] = _layer(g, layer, [tensors[i[0]] for i in inbound], weights)
    (output_layer,) = config["output_layers"]
    g.op("Identity", [tensors[output_layer[0]]], "output")
    inputs = [helper.make_tensor_value_info("input", TensorProto.FLOAT, input_shape)]
    outputs = [helper.make_empty_tensor_value_info("output")]
    return g.model(os.path.basename(os.path.dirname(model_json_path)), inputs, outputs, "")
