"""Writes the contract stand-ins of the start-up model files under their relative model paths in the folder
given as the first argument, for the local model host. They come from the test-model generators beside
tools/test_models (same contracts, same outputs), plus the NER tokenizer.json of the engine's tests. The
public models that set-up fetches (paddle_ocr, u2net) are not written here.

Results of these models are not meaningful: they only keep the input and output contracts."""

import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATORS = os.path.join(os.path.dirname(HERE), "test_models")
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "public_models"))

from bert_tokenizer_json import bert_tokenizer_json  # noqa: E402

# (generator, file it writes, relative model path)
RENAMED = [
    ("make_face_detection_models.py", "face_detection.onnx", "antelopev2/scrfd_10g_bnkps_fp16.onnx"),
    ("make_face_analysis_models.py", "landmark_106.onnx", "antelopev2/2d106det_fp16.onnx"),
    ("make_face_analysis_models.py", "face_recognition.onnx", "antelopev2/glintr100_fp16.onnx"),
    ("make_face_analysis_models.py", "face_quality_score.onnx", "antelopev2/face_qa_fp16.onnx"),
    ("make_eye_models.py", "face_parsing.onnx", "face_parsing/face_parser_fp16.onnx"),
    ("make_eye_models.py", "face_mesh.onnx", "mediapipe/face_landmarks_detector_fp16.onnx"),
    ("make_eye_models.py", "eye_classifier.onnx", "eye_detection/eye_state_detection.qdq.U8S8.onnx"),
    ("make_ner_scene_models.py", "chinese_ner/model_quantized.onnx", "chinese_ner/model_quantized.onnx"),
    ("make_ner_scene_models.py", "dinov2_scene.onnx", "dinov2/dinov2_vits14_fp16.onnx"),
    ("make_face_restoration_models.py", "codeformer/codeformer.onnx", "codeformer/codeformer.onnx"),
    ("make_super_resolution_models.py", "real_esrgan/RealESRGAN_x2.onnx", "real_esrgan/RealESRGAN_x2.onnx"),
    ("make_super_resolution_models.py", "real_esrgan/RealESRGAN_x4.onnx", "real_esrgan/RealESRGAN_x4.onnx"),
    ("make_portrait_matting_models.py", "birefnet_portrait/birefnet_portrait_fp16.onnx",
     "birefnet_portrait/birefnet_portrait_fp16.onnx"),
] + [
    ("make_live_portrait_models.py", f"live_portrait/{part}.onnx", f"live_portrait/{part}.onnx")
    for part in ("appearance_feature_extractor", "motion_extractor", "generator_fix_grid", "stitching",
                 "stitching_eye", "stitching_lip", "landmark")
] + [
    ("make_retouch_inpaint_models.py", path, path)
    for path in ("apbn/detection_unet_fp16.onnx", "apbn/inpainting_net.onnx", "apbn/generator.onnx",
                 "apbn/skin_segmentation.onnx", "rtmpose/rtmpose_m_256x192_fp16.onnx",
                 "fbbr/fbbr_flow_generator_gpu_fp16.onnx", "lama/lama_fourier_fp32.onnx")
]

# The tokenizer of the engine's NER tests (engine/tests/person_names/ner_test_tokenizer.cpp): its ids match the
# NER contract model's tables.
VOCAB = ["[PAD]", "[UNK]", "[CLS]", "[SEP]", "欧", "阳", "娜", "说", "张", "三", "姓", "名", "：", "你", "好", "李",
         "雷", "hello", "##lo", "hel", "王", "小", "赵", "雨", "钱", "五", "六", "七", ",", "!", "cafe", "##s"]


def tokenizer():
    return bert_tokenizer_json(VOCAB, ["[PAD]", "[CLS]", "[SEP]"])


def place(source, target):
    """Copies beside the target and renames, so an interrupted run leaves no half-written file."""
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(source, target + ".part")
    os.replace(target + ".part", target)


def main(out_dir):
    env = dict(os.environ, PYTHONPATH=GENERATORS)
    with tempfile.TemporaryDirectory() as scratch:
        for script in sorted({generator for generator, _, _ in RENAMED}):
            folder = os.path.join(scratch, script)
            os.makedirs(folder)
            subprocess.run([sys.executable, os.path.join(GENERATORS, script), folder], env=env, check=True)
        for script, written, relative in RENAMED:
            place(os.path.join(scratch, script, written), os.path.join(out_dir, relative))
        token_file = os.path.join(scratch, "tokenizer.json")
        with open(token_file, "w", encoding="utf-8") as out:
            json.dump(tokenizer(), out, ensure_ascii=False, separators=(",", ":"))
        place(token_file, os.path.join(out_dir, "chinese_ner", "tokenizer.json"))


def written_paths():
    """The relative paths this script writes."""
    return sorted({relative for _, _, relative in RENAMED} | {"chinese_ner/tokenizer.json"})


def all_present(out_dir):
    return all(os.path.isfile(os.path.join(out_dir, relative)) for relative in written_paths())


if __name__ == "__main__":
    # --check OUT: exit status 0 when every file is already in OUT, 1 otherwise.
    if sys.argv[1] == "--check":
        sys.exit(0 if all_present(sys.argv[2]) else 1)
    main(sys.argv[1])
