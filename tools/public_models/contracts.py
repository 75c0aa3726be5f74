"""The model contracts the fitted public models must meet: relative path, input shape and output shapes as
the engine reads them (a string dimension is free). A model of two files (super resolution ×2 and ×4) has a
contract per file. A model the engine feeds by name has its inputs listed by name, shape and element type
(a scalar's shape is empty) in place of the one input shape."""

from dataclasses import dataclass

from onnx import TensorProto


@dataclass(frozen=True)
class Contract:
    model_id: str
    relative_path: str
    input_shape: tuple
    output_shapes: tuple
    named_inputs: tuple = ()  # (name, shape, element type) in the engine's order, when it feeds inputs by name


CONTRACTS = {
    c.model_id: c
    for c in (
        Contract("face_detection", "antelopev2/scrfd_10g_bnkps_fp16.onnx", (1, 3, 640, 640),
                 ((12800, 1), (3200, 1), (800, 1), (12800, 4), (3200, 4), (800, 4), (12800, 10), (3200, 10),
                  (800, 10))),
        Contract("face_recognition", "antelopev2/glintr100_fp16.onnx", ("n", 3, 112, 112), (("n", 512),)),
        Contract("face_mesh", "mediapipe/face_landmarks_detector_fp16.onnx", (1, 256, 256, 3), ((1, 1434),)),
        Contract("eye_classifier", "eye_detection/eye_state_detection.qdq.U8S8.onnx", (1, 3, 224, 224), ((1, 2),)),
        Contract("face_quality", "antelopev2/face_qa_fp16.onnx", (1, 3, 112, 112), ((1, 1),)),
        Contract("rtmpose", "rtmpose/rtmpose_m_256x192_fp16.onnx", (1, 3, 256, 192), ((1, 17, 384), (1, 17, 512))),
        Contract("super_resolution_x4", "real_esrgan/RealESRGAN_x4.onnx", (1, 3, 64, 64), ((1, 3, 256, 256),)),
        Contract("super_resolution_x2", "real_esrgan/RealESRGAN_x2.onnx", (1, 3, "h", "w"), ((1, 3, "h2", "w2"),)),
        Contract("portrait_matting", "birefnet_portrait/birefnet_portrait_fp16.onnx", (1, 3, 1024, 1024),
                 ((1, 1, 1024, 1024),)),
        Contract("landmark_106", "antelopev2/2d106det_fp16.onnx", (1, 3, 192, 192), ((1, 212),)),
        Contract("fbbr", "fbbr/fbbr_flow_generator_gpu_fp16.onnx", (1, 3, 256, 256), ((1, 256, 256, 2),),
                 (("image", (1, 3, 256, 256), TensorProto.FLOAT),
                  ("skeleton_map", (1, 13, 256, 256), TensorProto.FLOAT))),
        Contract("portrait_generator", "apbn/generator.onnx", (1, 3, 512, 512), ((1, 3, 512, 512),)),
        Contract("flaw_detection", "apbn/detection_unet_fp16.onnx", (1, 3, 768, 768), ((1, 1, 768, 768),)),
        Contract("flaw_inpainting", "apbn/inpainting_net.onnx", (1, 3, 576, 576), ((1, 3, 576, 576),),
                 (("image", (1, 3, 576, 576), TensorProto.FLOAT),
                  ("mask", (1, 1, 576, 576), TensorProto.FLOAT))),
        Contract("lama_inpaint", "lama/lama_fourier_fp32.onnx", None, ((1, 3, 512, 512),),
                 (("image", (1, 3, 512, 512), TensorProto.FLOAT), ("mask", (1, 1, 512, 512), TensorProto.FLOAT))),
        Contract("face_restoration", "codeformer/codeformer.onnx", None, ((1, 3, "h", "w"),),
                 (("input", (1, 3, 512, 512), TensorProto.FLOAT), ("weight", (), TensorProto.DOUBLE))),
        Contract("face_parsing", "face_parsing/face_parser_fp16.onnx", (1, 3, 512, 512), ((1, 19, 512, 512),)),
        Contract("skin_seg", "apbn/skin_segmentation.onnx", ("height", "width", 3), (("height", "width"),)),
        Contract("chinese_ner", "chinese_ner/model_quantized.onnx", None, ((1, "n", 9),),
                 tuple((name, (1, "n"), TensorProto.INT64) for name in ("input_ids", "attention_mask", "token_type_ids"))),
        Contract("dinov2_scene", "dinov2/dinov2_vits14_fp16.onnx", (1, 3, 224, 224), ((1, "length"),)),
    )
}


def _dims(value_info):
    return tuple(d.dim_param if d.dim_param else d.dim_value for d in value_info.type.tensor_type.shape.dim)


def _matches(actual, wanted):
    return len(actual) == len(wanted) and all(isinstance(w, str) or a == w for a, w in zip(actual, wanted))


def mismatches(model, contract):
    """What in `model`'s declared input and output shapes differs from `contract`; empty when it fits."""
    problems = []
    if contract.named_inputs:
        actual = [(i.name, _dims(i), i.type.tensor_type.elem_type) for i in model.graph.input]
        if len(actual) != len(contract.named_inputs) or not all(
                a[0] == w[0] and _matches(a[1], w[1]) and a[2] == w[2] for a, w in zip(actual, contract.named_inputs)):
            problems.append(f"inputs {actual}, wanted {list(contract.named_inputs)}")
    elif len(model.graph.input) != 1 or not _matches(_dims(model.graph.input[0]), contract.input_shape):
        problems.append(f"input {[_dims(i) for i in model.graph.input]}, wanted {contract.input_shape}")
    outputs = [_dims(o) for o in model.graph.output]
    if len(outputs) < len(contract.output_shapes) or not all(
            _matches(a, w) for a, w in zip(outputs, contract.output_shapes)):
        problems.append(f"outputs {outputs}, wanted {contract.output_shapes}")
    return problems
