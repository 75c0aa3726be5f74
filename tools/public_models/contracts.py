"""The model contracts the fitted public models must meet: relative path, input shape and output shapes as
the engine reads them (a string dimension is free). A model of two files (super resolution ×2 and ×4) has a
contract per file."""

from dataclasses import dataclass


@dataclass(frozen=True)
class Contract:
    model_id: str
    relative_path: str
    input_shape: tuple
    output_shapes: tuple
    input_names: tuple = ()  # when given, the inputs by name, each of input_shape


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
        Contract("chinese_ner", "chinese_ner/model_quantized.onnx", (1, "n"), ((1, "n", 9),),
                 ("input_ids", "attention_mask", "token_type_ids")),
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
    inputs = model.graph.input
    if contract.input_names:
        if tuple(i.name for i in inputs) != contract.input_names or not all(
                _matches(_dims(i), contract.input_shape) for i in inputs):
            problems.append(f"inputs {[(i.name, _dims(i)) for i in inputs]}, wanted {contract.input_names} "
                            f"each {contract.input_shape}")
    elif len(inputs) != 1 or not _matches(_dims(inputs[0]), contract.input_shape):
        problems.append(f"input {[_dims(i) for i in inputs]}, wanted {contract.input_shape}")
    outputs = [_dims(o) for o in model.graph.output]
    if len(outputs) < len(contract.output_shapes) or not all(
            _matches(a, w) for a, w in zip(outputs, contract.output_shapes)):
        problems.append(f"outputs {outputs}, wanted {contract.output_shapes}")
    return problems
