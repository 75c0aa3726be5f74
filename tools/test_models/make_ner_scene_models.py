"""Contract models of Chinese NER and the DINOv2 scene model for the NER and scene-split tests.

chinese_ner: int64 input_ids/attention_mask/token_type_ids [1,n] -> f32 [1,n,9]. A token's scores are a
row of W chosen by its id plus a row of V chosen by the previous token's id, so the label of a token can
depend on the token before it (the "：" of a label makes the next token a name token). Variants put the
labels in the middle ([1,9,n]), drop the batch axis ([n,9]) or keep only the first 3 tokens.
dinov2_scene: "input" [1,3,224,224] -> [1,4]: the channel means and a constant, so a photo's colour
decides its direction."""

import sys

import numpy as np
from onnx import TensorProto, helper

from tiny_onnx import constant, save_model, tensor

VOCAB = 64
LABELS = 9
# Token ids of the test tokenizer (engine/tests/person_names/ner_test_tokenizer.h) and their labels.
BEGIN = {4: 1, 8: 1, 10: 1, 20: 1, 22: 1, 24: 1}      # 欧 张 姓 王 赵 钱
INSIDE = {5: 2, 6: 2, 9: 2, 11: 2, 12: 2, 16: 2, 21: 2, 23: 2, 25: 2, 26: 2, 27: 2}
AFTER_LABEL = 12  # "：" pushes the next token to inside


def ner_tables():
    w = np.zeros((VOCAB, LABELS), dtype=np.float32)
    w[:, 0] = 1.0
    for token, label in {**BEGIN, **INSIDE}.items():
        w[token, label] = 2.0
    v = np.zeros((VOCAB, LABELS), dtype=np.float32)
    v[AFTER_LABEL, 2] = 5.0
    return w, v


def ner_nodes(output_tail):
    nodes = [
        helper.make_node("Slice", ["input_ids", "zero", "minus_one", "one"], ["ids_head"]),
        helper.make_node("Concat", ["first_prev", "ids_head"], ["prev_ids"], axis=1),
        helper.make_node("Gather", ["W", "input_ids"], ["by_id"], axis=0),
        helper.make_node("Gather", ["V", "prev_ids"], ["by_prev"], axis=0),
        helper.make_node("Add", ["by_id", "by_prev"], ["scores"]),
        helper.make_node("Add", ["attention_mask", "token_type_ids"], ["side"]),
        helper.make_node("Cast", ["side"], ["side_f"], to=TensorProto.FLOAT),
        helper.make_node("Unsqueeze", ["side_f", "two"], ["side_3d"]),
        helper.make_node("Mul", ["side_3d", "nothing"], ["no_effect"]),
        helper.make_node("Add", ["scores", "no_effect"], ["logits"]),
    ]
    return nodes + output_tail


def save_ner(folder, name, tail, out_shape):
    w, v = ner_tables()
    inits = [constant("W", w), constant("V", v), constant("zero", np.array([0], np.int64)),
             constant("minus_one", np.array([-1], np.int64)), constant("one", np.array([1], np.int64)),
             constant("two", np.array([2], np.int64)), constant("first_prev", np.zeros((1, 1), np.int64)),
             constant("nothing", np.array(0.0, np.float32)), constant("three", np.array([3], np.int64)),
             constant("axis0", np.array([0], np.int64))]
    inputs = [tensor(n, [1, "n"], TensorProto.INT64) for n in ("input_ids", "attention_mask", "token_type_ids")]
    save_model(f"{folder}/{name}", ner_nodes(tail), inputs, [tensor("out", out_shape)], inits, name=name)


def save_dinov2(folder):
    nodes = [
        helper.make_node("ReduceMean", ["input"], ["means"], axes=[2, 3], keepdims=0),
        helper.make_node("Concat", ["means", "bias"], ["out"], axis=1),
    ]
    save_model(f"{folder}/dinov2_scene.onnx", nodes, [tensor("input", [1, 3, 224, 224])], [tensor("out", [1, 4])],
               [constant("bias", np.full((1, 1), 0.5, np.float32))], name="dinov2_scene")


def main(folder):
    save_ner(folder, "chinese_ner/model_quantized.onnx", [helper.make_node("Identity", ["logits"], ["out"])],
             [1, "n", LABELS])
    save_ner(folder, "ner_labels_middle.onnx", [helper.make_node("Transpose", ["logits"], ["out"], perm=[0, 2, 1])],
             [1, LABELS, "n"])
    save_ner(folder, "ner_two_dims.onnx", [helper.make_node("Squeeze", ["logits", "axis0"], ["out"])], ["n", LABELS])
    save_ner(folder, "ner_short.onnx", [helper.make_node("Slice", ["logits", "zero", "three", "one"], ["out"])],
             [1, "m", LABELS])
    save_dinov2(folder)


if __name__ == "__main__":
    main(sys.argv[1])
