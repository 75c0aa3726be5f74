"""Small pieces for writing adapter graphs around a converted or shipped network."""

import numpy as np
import onnx
from onnx import helper, numpy_helper

OPSET = 13


class Graph:
    """Nodes and constants of one adapter graph, named uniquely as they are added."""

    def __init__(self):
        self.nodes = []
        self.initializers = []
        self.counter = 0

    def name(self, base):
        self.counter += 1
        return f"{base}_{self.counter}"

    def const(self, value, dtype=np.float32, base="c"):
        name = self.name(base)
        self.initializers.append(numpy_helper.from_array(np.asarray(value, dtype=dtype), name))
        return name

    def op(self, op_type, inputs, output=None, **attrs):
        output = output or self.name(op_type.lower())
        self.nodes.append(helper.make_node(op_type, list(inputs), [output], **attrs))
        return output

    def ops(self, op_type, inputs, count, **attrs):
        outputs = [self.name(op_type.lower()) for _ in range(count)]
        self.nodes.append(helper.make_node(op_type, list(inputs), outputs, **attrs))
        return outputs

    def columns(self, x, indices, axis=-1):
        return self.op("Gather", [x, self.const(indices, np.int64)], axis=axis)

    def embed(self, model, prefix, inputs):
        """Adds `model`'s nodes and weights with every name prefixed, its graph inputs fed from `inputs`
        (graph input name → tensor here); answers its output names here, in the model's order."""
        renamed = {i.name: inputs[i.name] for i in model.graph.input if i.name in inputs}

        def local(name):
            return renamed.get(name, prefix + name) if name else name

        for init in model.graph.initializer:
            copy = onnx.TensorProto()
            copy.CopyFrom(init)
            copy.name = prefix + init.name
            self.initializers.append(copy)
        for node in model.graph.node:
            copy = onnx.NodeProto()
            copy.CopyFrom(node)
            copy.name = prefix + node.name if node.name else ""
            copy.input[:] = [local(i) for i in node.input]
            copy.output[:] = [local(o) for o in node.output]
            self.nodes.append(copy)
        return [local(o.name) for o in model.graph.output]

    def model(self, name, inputs, outputs, doc, opset=OPSET):
        graph = helper.make_graph(self.nodes, name, inputs, outputs, self.initializers)
        model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", opset)], producer_name="vexilo_ai")
        model.doc_string = doc
        return model


def with_batch(model, batch, input_name):
    """`model` with the fixed batch 1 of its input and of its shape constants set to `batch`."""
    copy = onnx.ModelProto()
    copy.CopyFrom(model)
    for i in copy.graph.input:
        if i.name == input_name:
            i.type.tensor_type.shape.dim[0].dim_value = batch
    shape_inputs = {n.input[1] for n in copy.graph.node if n.op_type == "Reshape"}
    shape_inputs |= {n.input[0] for n in copy.graph.node if n.op_type == "ConstantOfShape"}
    for init in copy.graph.initializer:
        if init.name in shape_inputs:
            value = numpy_helper.to_array(init).copy()
            if value.ndim == 1 and value.size and value[0] == 1:
                value[0] = batch
                init.CopyFrom(numpy_helper.from_array(value, init.name))
    del copy.graph.output[:]
    for o in model.graph.output:
        copy.graph.output.append(helper.make_empty_tensor_value_info(o.name))
    return copy


def with_dynamic_batch(model, input_name):
    """`model` with the fixed batch 1 of its input, of its Reshape shapes and of its ConstantOfShape shapes
    taken from the input's batch at run time."""
    copy = with_batch(model, 1, input_name)
    for i in copy.graph.input:
        if i.name == input_name:
            i.type.tensor_type.shape.dim[0].dim_param = "batch"
    reshaped = {n.input[1] for n in copy.graph.node if n.op_type == "Reshape"}
    for init in copy.graph.initializer:
        if init.name in reshaped:
            value = numpy_helper.to_array(init).copy()
            if value.ndim == 1 and value.size and value[0] == 1:
                value[0] = 0  # Reshape copies a 0 from its input's dimension
                init.CopyFrom(numpy_helper.from_array(value, init.name))
    batch = input_name + "/batch"
    nodes = [helper.make_node("Shape", [input_name], [batch + "_shape"]),
             helper.make_node("Slice", [batch + "_shape", batch + "_start", batch + "_end"], [batch])]
    copy.graph.initializer.extend([numpy_helper.from_array(np.array([0], np.int64), batch + "_start"),
                                   numpy_helper.from_array(np.array([1], np.int64), batch + "_end")])
    for n in copy.graph.node:
        if n.op_type == "ConstantOfShape":
            shape = next(i for i in copy.graph.initializer if i.name == n.input[0])
            rest = n.input[0] + "/rest"
            copy.graph.initializer.append(numpy_helper.from_array(numpy_helper.to_array(shape)[1:].copy(), rest))
            nodes.append(helper.make_node("Concat", [batch, rest], [n.input[0] + "/dynamic"], axis=0))
            n.input[0] = n.input[0] + "/dynamic"
    order = nodes + list(copy.graph.node)
    del copy.graph.node[:]
    copy.graph.node.extend(order)
    return copy
