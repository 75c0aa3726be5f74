"""Converts a TF.js graph model (model.json + weight shards) into an ONNX graph.

Tensors keep TensorFlow's NHWC layout between operations; convolutions and pools are wrapped in transposes
to ONNX's NCHW, which onnxruntime's optimiser folds away. Only the operations the public face and pose
models use are known; any other stops the conversion with its name."""

import base64
import json
import os

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = 13
NHWC_TO_NCHW = [0, 3, 1, 2]
NCHW_TO_NHWC = [0, 2, 3, 1]

_QUANTISED = {"uint8": np.uint8, "uint16": np.uint16, "float16": np.float16}
_DTYPES = {"float32": np.float32, "int32": np.int32}


class ConversionError(Exception):
    pass


def read_weights(model_dir, manifest):
    """Name → numpy array for every weight of the manifest, dequantised to its original type."""
    weights = {}
    for group in manifest:
        data = b"".join(open(os.path.join(model_dir, p), "rb").read() for p in group["paths"])
        offset = 0
        for spec in group["weights"]:
            count = int(np.prod(spec["shape"], dtype=np.int64))
            quant = spec.get("quantization")
            stored = _QUANTISED[quant["dtype"]] if quant else _DTYPES[spec["dtype"]]
            size = count * np.dtype(stored).itemsize
            if offset + size > len(data):
                raise ConversionError(f"weight {spec['name']} runs past the end of the weight files")
            values = np.frombuffer(data, dtype=stored, count=count, offset=offset)
            offset += size
            if quant and quant["dtype"] != "float16":
                values = values.astype(np.float32) * quant["scale"] + quant["min"]
            weights[spec["name"]] = values.astype(_DTYPES[spec["dtype"]]).reshape(spec["shape"])
    return weights


def _text(attr, key, default=""):
    value = attr.get(key, {}).get("s")
    return base64.b64decode(value).decode() if value else default


def _ints(attr, key):
    return [int(i) for i in attr.get(key, {}).get("list", {}).get("i", [])]


def _tensor_name(name):
    return name[1:] if name.startswith("^") else name.split(":")[0]


class _Builder:
    def __init__(self, weights):
        self.weights = weights
        self.nodes = []
        self.initializers = {}
        self.counter = 0

    def fresh(self, base):
        self.counter += 1
        return f"{base}__{self.counter}"

    def const(self, name, value):
        if name not in self.initializers:
            self.initializers[name] = numpy_helper.from_array(np.asarray(value), name)
        return name

    def value_of(self, name):
        """The numpy value of a weight input, which the converter needs at conversion time (shapes, pads)."""
        if name not in self.weights:
            raise ConversionError(f"{name} must be a constant")
        return self.weights[name]

    def add(self, op, inputs, output=None, **attrs):
        output = output or self.fresh(op)
        self.nodes.append(helper.make_node(op, inputs, [output], **attrs))
        return output

    def nchw_wrap(self, op, x, out, inputs=(), **attrs):
        t = self.add("Transpose", [x], perm=NHWC_TO_NCHW)
        y = self.add(op, [t, *inputs], **attrs)
        return self.add("Transpose", [y], out, perm=NCHW_TO_NHWC)


def _pad_attrs(attr, kernel, dilations):
    padding = _text(attr, "padding")
    if padding == "SAME":
        return {"auto_pad": "SAME_UPPER"}
    if padding == "VALID":
        return {"pads": [0, 0, 0, 0]}
    if padding == "EXPLICIT":
        p = _ints(attr, "explicit_paddings")  # NHWC pairs
        return {"pads": [p[2], p[4], p[3], p[5]]}
    raise ConversionError(f"padding {padding!r} is not known")


def _convolution(b, node, inputs, depthwise):
    attr = node.get("attr", {})
    if _text(attr, "data_format", "NHWC") != "NHWC":
        raise ConversionError(f"{node['name']}: only NHWC convolutions are known")
    kernel = b.value_of(inputs[1]).astype(np.float32)
    kh, kw = kernel.shape[0], kernel.shape[1]
    if depthwise:
        channels = kernel.shape[2] * kernel.shape[3]
        onnx_kernel = kernel.reshape(kh, kw, channels).transpose(2, 0, 1)[:, None, :, :]
        group = kernel.shape[2]
    else:
        onnx_kernel = kernel.transpose(3, 2, 0, 1)
        group = 1
    strides = _ints(attr, "strides")[1:3] or [1, 1]
    dilations = _ints(attr, "dilations")[1:3] or [1, 1]
    conv_inputs = [b.const(inputs[1] + "__onnx", np.ascontiguousarray(onnx_kernel))]
    fused = [base64.b64decode(s).decode() for s in attr.get("fused_ops", {}).get("list", {}).get("s", [])]
    if fused and fused[0] == "BiasAdd":
        conv_inputs.append(b.const(inputs[2], b.value_of(inputs[2]).astype(np.float32)))
        fused = fused[1:]
    elif fused and fused[0] != "BiasAdd":
        raise ConversionError(f"{node['name']}: fused {fused} without a bias is not known")
    out = node["name"] if not fused else b.fresh(node["name"])
    b.nchw_wrap("Conv", inputs[0], out, conv_inputs, strides=strides, dilations=dilations, group=group,
                kernel_shape=[kh, kw], **_pad_attrs(attr, (kh, kw), dilations))
    return _activation(b, node, fused, out, inputs[3] if len(inputs) > 3 else None)


def _activation(b, node, fused, x, extra):
    if not fused:
        return x
    if len(fused) > 1:
        raise ConversionError(f"{node['name']}: fused {fused} is not known")
    kind = fused[0]
    name = node["name"]
    if kind == "Relu":
        return b.add("Relu", [x], name)
    if kind == "Relu6":
        return b.add("Clip", [x, b.const("zero__f", np.float32(0)), b.const("six__f", np.float32(6))], name)
    if kind == "Prelu":
        return b.add("PRelu", [x, b.const(extra, b.value_of(extra).astype(np.float32))], name)
    raise ConversionError(f"{name}: fused activation {kind} is not known")


def _pool(b, node, inputs, op):
    attr = node.get("attr", {})
    ksize = _ints(attr, "ksize")[1:3]
    strides = _ints(attr, "strides")[1:3]
    b.nchw_wrap(op, inputs[0], node["name"], kernel_shape=ksize, strides=strides,
                **_pad_attrs(attr, ksize, [1, 1]))


def _pad(b, node, inputs):
    pairs = b.value_of(inputs[1]).astype(np.int64)
    pads = np.concatenate([pairs[:, 0], pairs[:, 1]])
    b.add("Pad", [inputs[0], b.const(node["name"] + "__pads", pads)], node["name"])


def _reshape(b, node, inputs):
    shape = b.value_of(inputs[1]).astype(np.int64)
    b.add("Reshape", [inputs[0], b.const(node["name"] + "__shape", shape)], node["name"])


def _matmul(b, node, inputs):
    attr = node.get("attr", {})
    a, w = inputs[0], inputs[1]
    if attr.get("transpose_a", {}).get("b"):
        a = b.add("Transpose", [a], perm=[1, 0])
    if w in b.weights:
        value = b.value_of(w).astype(np.float32)
        w = b.const(w + "__onnx", value.T.copy() if attr.get("transpose_b", {}).get("b") else value)
    elif attr.get("transpose_b", {}).get("b"):
        w = b.add("Transpose", [w], perm=[1, 0])
    fused = [base64.b64decode(s).decode() for s in attr.get("fused_ops", {}).get("list", {}).get("s", [])]
    if not fused:
        return b.add("MatMul", [a, w], node["name"])
    y = b.add("MatMul", [a, w])
    y = b.add("Add", [y, b.const(inputs[2], b.value_of(inputs[2]).astype(np.float32))],
              node["name"] if len(fused) == 1 else None)
    return _activation(b, node, fused[1:], y, inputs[3] if len(inputs) > 3 else None)


def _resize_bilinear(b, node, inputs):
    attr = node.get("attr", {})
    if attr.get("align_corners", {}).get("b"):
        mode = "align_corners"
    elif attr.get("half_pixel_centers", {}).get("b"):
        mode = "half_pixel"
    else:
        mode = "asymmetric"
    size = b.value_of(inputs[1]).astype(np.int64)
    t = b.add("Transpose", [inputs[0]], perm=NHWC_TO_NCHW)
    shape = b.add("Shape", [t])
    sizes = b.add("Concat", [b.add("Slice", [shape, b.const("zero__i", np.array([0], np.int64)),
                                             b.const("two__i", np.array([2], np.int64))]),
                             b.const(node["name"] + "__size", size)], axis=0)
    y = b.add("Resize", [t, "", "", sizes], mode="linear", coordinate_transformation_mode=mode)
    b.add("Transpose", [y], node["name"], perm=NCHW_TO_NHWC)


def _needed(nodes, outputs):
    """The nodes the outputs depend on, in graph order."""
    by_name = {n["name"]: n for n in nodes}
    needed, stack = set(), list(outputs)
    while stack:
        name = stack.pop()
        if name in needed or name not in by_name:
            continue
        needed.add(name)
        stack += [_tensor_name(i) for i in by_name[name].get("input", [])]
    return [n for n in nodes if n["name"] in needed]


def _concat(b, node, inputs):
    axis = int(b.value_of(inputs[-1]))
    b.add("Concat", inputs[:-1], node["name"], axis=axis)


_ELEMENTWISE = {"AddV2": "Add", "Add": "Add", "Sub": "Sub", "Mul": "Mul", "RealDiv": "Div", "Maximum": "Max",
                "Minimum": "Min", "Sigmoid": "Sigmoid", "Relu": "Relu", "Tanh": "Tanh", "Identity": "Identity",
                "Prelu": "PRelu"}


def _convert_node(b, node):
    op = node["op"]
    inputs = [_tensor_name(i) for i in node.get("input", []) if not i.startswith("^")]
    if op in ("Conv2D", "_FusedConv2D"):
        _convolution(b, node, inputs, depthwise=False)
    elif op in ("DepthwiseConv2dNative", "FusedDepthwiseConv2dNative", "_FusedDepthwiseConv2dNative"):
        _convolution(b, node, inputs, depthwise=True)
    elif op == "MaxPool":
        _pool(b, node, inputs, "MaxPool")
    elif op == "AvgPool":
        _pool(b, node, inputs, "AveragePool")
    elif op == "Pad":
        _pad(b, node, inputs)
    elif op == "Reshape":
        _reshape(b, node, inputs)
    elif op in ("MatMul", "_FusedMatMul"):
        _matmul(b, node, inputs)
    elif op == "ConcatV2":
        _concat(b, node, inputs)
    elif op == "Cast":
        b.add("Cast", inputs[:1], node["name"], to=TensorProto.FLOAT)
    elif op == "Unpack":
        if int(node["attr"].get("num", {}).get("i", 0)) != 1:
            raise ConversionError(f"{node['name']}: only an unpack of one tensor is known")
        axis = int(node["attr"].get("axis", {}).get("i", 0))
        b.add("Squeeze", [inputs[0], b.const(node["name"] + "__axes", np.array([axis], np.int64))], node["name"])
    elif op == "ExpandDims":
        axis = np.array(b.value_of(inputs[1]), np.int64).reshape(1)
        b.add("Unsqueeze", [inputs[0], b.const(node["name"] + "__axes", axis)], node["name"])
    elif op == "Squeeze":
        axes = np.array(_ints(node.get("attr", {}), "squeeze_dims"), np.int64)
        b.add("Squeeze", [inputs[0], b.const(node["name"] + "__axes", axes)], node["name"])
    elif op == "ResizeBilinear":
        _resize_bilinear(b, node, inputs)
    elif op == "Relu6":
        b.add("Clip", [inputs[0], b.const("zero__f", np.float32(0)), b.const("six__f", np.float32(6))], node["name"])
    elif op in _ELEMENTWISE:
        for i in inputs:
            if i in b.weights:
                b.const(i, b.weights[i])
        b.add(_ELEMENTWISE[op], inputs, node["name"])
    else:
        raise ConversionError(f"operation {op} ({node['name']}) is not known")


def _outputs(model_json, nodes):
    signature = model_json.get("signature", {}).get("outputs")
    if signature:
        return [_tensor_name(v["name"]) for v in signature.values()]
    consumed = {_tensor_name(i) for n in nodes for i in n.get("input", [])}
    return [n["name"] for n in nodes if n["op"] not in ("Const", "Placeholder") and n["name"] not in consumed]


def convert(model_json_path, input_name, input_shape, output_names=None):
    """The TF.js graph at model_json_path as an ONNX graph whose one input is `input_name` with
    `input_shape` (a string dimension is symbolic) and whose outputs keep the graph's own names, or the
    nodes listed in `output_names`."""
    with open(model_json_path, encoding="utf-8") as f:
        model_json = json.load(f)
    if model_json.get("format") not in ("graph-model", None):
        raise ConversionError(f"{model_json_path} is a {model_json.get('format')}, not a graph model")
    nodes = model_json["modelTopology"]["node"]
    b = _Builder(read_weights(os.path.dirname(model_json_path), model_json["weightsManifest"]))
    placeholders = [n["name"] for n in nodes if n["op"] == "Placeholder"]
    if len(placeholders) != 1:
        raise ConversionError(f"{model_json_path} has {len(placeholders)} inputs, one is known")
    if input_name != placeholders[0]:
        b.add("Identity", [input_name], placeholders[0])
    outputs = output_names or _outputs(model_json, nodes)
    for node in _needed(nodes, outputs):
        if node["op"] not in ("Const", "Placeholder"):
            _convert_node(b, node)
    graph = helper.make_graph(
        b.nodes, os.path.basename(model_json_path),
        [helper.make_tensor_value_info(input_name, TensorProto.FLOAT, input_shape)],
        [helper.make_empty_tensor_value_info(o) for o in outputs],
        list(b.initializers.values()))
    return helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)])
