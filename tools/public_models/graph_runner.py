"""Runs ONNX graphs on onnxruntime from Python through graph_runner/run_graph.cpp, a small program built once
against the onnxruntime that set-up fetched (onnxruntime has no Python package in Debian)."""

import hashlib
import os
import struct
import subprocess
import tempfile

import numpy as np

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "graph_runner", "run_graph.cpp")
_DTYPES = {1: np.float32, 2: np.uint8, 6: np.int32, 7: np.int64, 9: np.bool_, 10: np.float16, 11: np.float64}
_CODES = {np.dtype(t): c for c, t in _DTYPES.items()}


class RunnerError(Exception):
    pass


def build(onnxruntime_dir, work_dir):
    """The runner program, built into `work_dir` unless a build of the same source is there."""
    with open(SOURCE, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()[:16]
    program = os.path.join(work_dir, f"run_graph-{digest}")
    if os.path.isfile(program):
        return program
    library = os.path.join(onnxruntime_dir, "lib", "libonnxruntime.so.1")
    if not os.path.isfile(library):
        raise RunnerError(f"no onnxruntime library at {library}")
    os.makedirs(work_dir, exist_ok=True)
    command = ["g++", "-std=c++20", "-O1", "-o", program + ".part", SOURCE,
               "-I", os.path.join(onnxruntime_dir, "include"), library,
               f"-Wl,-rpath,{os.path.abspath(os.path.dirname(library))}"]
    # test-programs: g++
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        raise RunnerError(f"building the graph runner failed: {done.stderr.strip()}")
    os.replace(program + ".part", program)
    return program


def _write(path, tensors):
    with open(path, "wb") as f:
        f.write(b"VXT1" + struct.pack("<I", len(tensors)))
        for name, value in tensors.items():
            value = np.ascontiguousarray(value)
            encoded = name.encode()
            f.write(struct.pack("<I", len(encoded)) + encoded)
            f.write(struct.pack("<iI", _CODES[value.dtype], value.ndim))
            f.write(struct.pack(f"<{value.ndim}q", *value.shape) + value.tobytes())


def _read(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"VXT1":
        raise RunnerError(f"{path} is not a tensor file")
    (count,), at, tensors = struct.unpack_from("<I", data, 4), 8, {}
    for _ in range(count):
        (length,) = struct.unpack_from("<I", data, at)
        name = data[at + 4:at + 4 + length].decode()
        code, rank = struct.unpack_from("<iI", data, at + 4 + length)
        at += 12 + length
        shape = struct.unpack_from(f"<{rank}q", data, at)
        at += 8 * rank
        dtype = np.dtype(_DTYPES[code])
        size = int(np.prod(shape, dtype=np.int64)) * dtype.itemsize
        tensors[name] = np.frombuffer(data[at:at + size], dtype).reshape(shape)
        at += size
    return tensors


def run(program, model_path, inputs):
    """All outputs of the graph at `model_path` for `inputs` (input name → array; the name "" feeds the
    graph's first input), by output name in the graph's order."""
    with tempfile.TemporaryDirectory() as work:
        given, answered = os.path.join(work, "in.tensors"), os.path.join(work, "out.tensors")
        _write(given, inputs)
        # test-programs: own build
        done = subprocess.run([program, model_path, given, answered], capture_output=True, text=True)
        if done.returncode != 0:
            raise RunnerError(done.stderr.strip() or f"run_graph ended with status {done.returncode}")
        return _read(answered)
