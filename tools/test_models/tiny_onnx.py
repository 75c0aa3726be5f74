"""Small helpers for test-model scripts: build graphs with python3-onnx and save them in a form the
engine's onnxruntime accepts (opset 17, IR version 8). Import from a script beside this file."""

import os

import numpy as np
from onnx import TensorProto, checker, helper, numpy_helper, save

OPSET = 17
IR_VERSION = 8


def tensor(name, shape, elem_type=TensorProto.FLOAT):
    return helper.make_tensor_value_info(name, elem_type, shape)


def constant(name, array):
    return numpy_helper.from_array(np.asarray(array), name=name)


def save_model(path, nodes, inputs, outputs, initializers=(), name="test_model", metadata=None):
    graph = helper.make_graph(nodes, name, inputs, outputs, initializer=list(initializers))
    # The producer name stamps the file as a contract stand-in: the app reads it from the served copies.
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)], producer_name="vexilo_tests")
    if metadata:
        helper.set_model_props(model, metadata)
    model.ir_version = IR_VERSION
    checker.check_model(model)
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    save(model, path)
