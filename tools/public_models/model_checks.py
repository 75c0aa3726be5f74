"""One check per fitted model: the model run on the real photo of check_photo.py, answering what was
measured, in words, and whether the property a wrong fit breaks holds."""

import json
import os

import numpy as np
from PIL import Image, ImageFilter
from skimage import data

from check_photo import (FACE, LEFT_EYE, NOSE, cosine, hole, imagenet, jpeg, laplacian_energy, planes, psnr,
                         shrunk, with_spots)


# Each check answers (measured, passed): what it measured, in words, and whether it holds.

def check_face_detection(run, photo, extra_inputs=None):
    canvas = photo.crop((0, 0, 512, 512), 640)  # the photo at 1.25 fills the 640 input
    out = list(run({"": planes(canvas, 127.5, 1 / 127.5), **(extra_inputs or {})}).values())
    # The surest row of the strides 8 and 16, decoded as the engine does: two anchors a cell, the box as
    # distances from the cell's corner in strides.
    best = max(range(2), key=lambda s: out[s].max())
    stride, row = (8, 16)[best], int(np.argmax(out[best]))
    cell = row // 2
    ax, ay = cell % (640 // stride) * stride, cell // (640 // stride) * stride
    left, top, right, bottom = out[3 + best][row] * stride
    x, y = (ax + (right - left) / 2) / 1.25, (ay + (bottom - top) / 2) / 1.25
    inside = FACE[0] <= x <= FACE[0] + FACE[2] and FACE[1] <= y <= FACE[1] + FACE[3]
    top_score = float(out[best].max())
    return f"surest face {top_score:.2f}, centred at ({x:.0f}, {y:.0f})", top_score > 0.5 and inside


def check_pooled_face_detection(run, photo):
    """The detector's pooled form finds her face both ways: whole, as the detector, and as the square look."""
    whole, whole_passed = check_face_detection(run, photo)
    square, square_passed = check_face_detection(run, photo, {"square_look": np.array(True)})
    return f"whole: {whole}; square look: {square}", whole_passed and square_passed


def check_face_recognition(run, photo):
    face, _ = photo.face_square(112, 1.1)
    other = photo.crop((300, 300, 450, 450), 112)  # her suit and the flag, no face
    batch = np.concatenate([planes(p, 127.5, 1 / 127.5) for p in (face, face[:, ::-1], other)])
    emb = list(run({"": batch}).values())[0].reshape(3, -1)[:, :512]
    same, apart = cosine(emb[0], emb[1]), cosine(emb[0], emb[2])
    return f"cosine to her mirrored face {same:.2f}, to the suit {apart:.2f}", same > 0.5 and same > apart + 0.2


def check_face_mesh(run, photo):
    face, (x0, y0, scale) = photo.face_square(256, 1.4)
    points = list(run({"": np.ascontiguousarray(face[None] / 255.0, np.float32)}).values())[0].reshape(-1, 3)[:, :2]
    points = points * scale + (x0, y0)
    nose = points[1]
    off = float(np.hypot(*(nose - NOSE)))
    return f"nose tip {off:.1f} px from where it is", off < 12


def check_eye_classifier(run, photo):
    x, y = LEFT_EYE
    eye = photo.crop((x - 20, y - 20, x + 20, y + 20), 224)
    scores = list(run({"": imagenet(eye)}).values())[0].reshape(-1)[:2]
    p = np.exp(scores - scores.max())
    p_open = float(p[1] / p.sum())
    return f"open eye read as open with {p_open:.2f}", p_open > 0.6


def check_face_quality(run, photo):
    face, _ = photo.face_square(112, 1.1)
    blurred = np.asarray(Image.fromarray(face.astype(np.uint8)).filter(ImageFilter.GaussianBlur(3)), np.float32)
    sharp, soft = (float(list(run({"": planes(p, 127.5, 1 / 128)}).values())[0].reshape(-1)[0]) for p in (face, blurred))
    return f"sharp face {sharp:.2f}, blurred {soft:.2f}", sharp > soft + 0.2


def check_rtmpose(run, photo):
    crop = photo.crop((32, 0, 416, 512), 192, 256)
    mean, std = np.array([123.675, 116.28, 103.53]), np.array([58.395, 57.12, 57.375])
    x_bins, y_bins = list(run({"": planes((crop - mean) / std)}).values())[:2]
    nose = (np.argmax(x_bins[0, 0]) / 2 / 0.5 + 32, np.argmax(y_bins[0, 0]) / 2 / 0.5)
    off = float(np.hypot(nose[0] - NOSE[0], nose[1] - NOSE[1]))
    return f"nose {off:.0f} px from where it is", off < 30


def _super_resolution(run, photo, scale):
    truth = photo.crop((160, 60, 288, 188), 64 * scale)
    small = np.asarray(Image.fromarray(truth.astype(np.uint8)).resize((64, 64), Image.BICUBIC), np.float32)
    out = list(run({"": planes(small, 0, 1 / 255)}).values())[0][0].transpose(1, 2, 0) * 255
    bicubic = np.asarray(Image.fromarray(small.astype(np.uint8)).resize((64 * scale,) * 2, Image.BICUBIC), np.float32)
    got, base = psnr(out, truth), psnr(bicubic, truth)
    return f"{got:.2f} dB from the original, bicubic {base:.2f} dB", got > base - 0.3


def check_super_resolution_x4(run, photo):
    return _super_resolution(run, photo, 4)


def check_super_resolution_x2(run, photo):
    return _super_resolution(run, photo, 2)


def check_portrait_matting(run, photo):
    logits = list(run({"": imagenet(photo.crop((0, 0, 512, 512), 1024))}).values())[0].reshape(1024, 1024)
    face = float(np.mean(logits[2 * 80:2 * 180, 2 * 180:2 * 270]))
    corner = float(np.mean(logits[:100, 900:]))  # the flag behind her, top right
    return f"face {face:.2f}, backdrop {corner:.2f}", face > corner + 0.5


def check_landmark_106(run, photo):
    face, (x0, y0, scale) = photo.face_square(192, 1.5)
    p = list(run({"": planes(face, bgr=True)}).values())[0].reshape(-1, 2)
    p = (p + 1) * 96 * scale + (x0, y0)
    eye = p[[33, 35, 39, 40]].mean(axis=0)
    off = float(np.hypot(*(eye - LEFT_EYE)))
    return f"left eye {off:.1f} px from where it is", off < 8


def check_fbbr(run, photo):
    image = planes(photo.crop((0, 0, 512, 512), 256)[..., ::-1], 127.5, 1 / 127.5)
    skeleton = -np.ones((1, 13, 256, 256), np.float32)
    none = np.abs(list(run({"image": image, "skeleton_map": skeleton}).values())[0]).max()
    skeleton[0, 1, 120:250, 70] = skeleton[0, 2, 120:250, 180] = 1.0  # her flanks, shoulder to hip
    pulled = list(run({"image": image, "skeleton_map": skeleton}).values())[0].reshape(256, 256, 2)
    left, right = float(pulled[200, 75, 0]), float(pulled[200, 175, 0])  # inside each flank, at her waist
    symmetric = abs(left + right) < 0.2 * (right - left)
    return (f"no skeleton: flow {none:.3f}; at the waist {left:.3f} left, {right:.3f} right",
            none < 1e-3 and left < -0.01 and right > 0.01 and symmetric)


def check_portrait_generator(run, photo):
    face = photo.crop((0, 0, 512, 512), 512)
    layer = list(run({"": planes(face, 127.5, 1 / 127.5)}).values())[0][0].transpose(1, 2, 0)
    x = face / 255.0
    out = (2 * layer * x + (1 - 2 * layer) * x * x) * 255  # the layer laid over the photo in soft light
    cheek = (slice(112, 128), slice(190, 206))
    before, after = laplacian_energy(face[cheek].mean(axis=2)), laplacian_energy(out[cheek].mean(axis=2))
    shift = float(np.abs(out[cheek].mean(axis=(0, 1)) - face[cheek].mean(axis=(0, 1))).max())
    return f"cheek detail kept {after / before:.2f}, colour moved {shift:.1f}", after < 0.8 * before and shift < 8


def check_flaw_detection(run, photo):
    face, (x0, y0, scale) = photo.face_square(768, 1.6)
    spots = [((x - x0) / scale, (y - y0) / scale) for x, y in ((200, 122), (250, 124))]  # on her cheeks
    spotted = with_spots(face, spots, 3 / scale, 70)
    logits = list(run({"": planes(spotted, 127.5, 1 / 127.5)}).values())[0].reshape(768, 768)
    found = sum(logits[int(y) - 4:int(y) + 5, int(x) - 4:int(x) + 5].max() > 0 for x, y in spots)
    marked = float(np.mean(logits > 0))
    return f"{found} of 2 pasted spots found, {marked:.3%} of the crop marked", found == 2 and marked < 0.01


def _fill_measures(out, image, repair):
    """A fill of the hole `repair` takes the mean colour of the skin it hides; the pixels kept stay."""
    inside, kept = repair > 0, repair == 0
    filled = float(np.abs(out[inside].mean(axis=0) - image[inside].mean(axis=0)).max())
    moved = float(np.abs(out[kept] - image[kept]).mean())
    return f"fill {filled:.1f} levels from the skin it hides, kept pixels moved {moved:.2f}", filled < 20 and moved < 1.5


def check_flaw_inpainting(run, photo):
    face, _ = photo.face_square(576, 1.4)
    repair = hole(576, (300, 330, 330, 360))  # a patch of her right cheek
    out = list(run({"image": planes(face, 127.5, 1 / 127.5), "mask": (1 - repair)[None, None]}).values())[0]
    out = out.reshape(-1)[:3 * 576 * 576].reshape(3, 576, 576).transpose(1, 2, 0) * 127.5 + 127.5
    return _fill_measures(out, face, repair)


def check_lama_inpaint(run, photo):
    image = photo.crop((0, 0, 512, 512), 512)
    repair = hole(512, (190, 110, 215, 135))  # her left cheek
    out = list(run({"image": planes(image, 0, 1 / 255), "mask": repair[None, None]}).values())[0][0].transpose(1, 2, 0)
    return _fill_measures(out, image, repair)


def check_face_restoration(run, photo):
    truth, _ = photo.face_square(512, 1.6)
    damaged = jpeg(shrunk(truth, 4), 20)
    outputs = []
    for weight in (1.0, 0.5):
        out = list(run({"input": planes(damaged, 127.5, 1 / 127.5), "weight": np.array(weight)}).values())[0]
        outputs.append(np.trunc(np.clip((out[0].transpose(1, 2, 0) + 1) * 127.5, 0, 255)))
    kept = float(np.abs(outputs[0] - damaged).max())
    before, after = psnr(damaged, truth), psnr(outputs[1], truth)
    return (f"weight 1 moves the face {kept:.0f} levels at most; weight 0.5 {after:.2f} dB from the original, "
            f"damaged {before:.2f} dB", kept <= 1 and after > before + 0.3)


def check_face_parsing(run, photo):
    face, (x0, y0, scale) = photo.face_square(512, 1.6)
    scores = list(run({"": imagenet(face)}).values())[0][0]
    labels = np.argmax(scores, axis=0)
    at = lambda p: int(labels[int((p[1] - y0) / scale), int((p[0] - x0) / scale)])  # noqa: E731
    cheek, corner = at((200, 122)), int(labels[5, 5])
    return f"cheek class {cheek}, corner class {corner}", cheek == 1 and corner != 1


def check_skin_seg(run, photo):
    image = photo.crop((0, 0, 512, 512), 512)
    mask = np.asarray(list(run({"": image}).values())[0], np.float32).reshape(512, 512)
    mask = mask / 255.0 if mask.max() > 1.5 else mask
    cheek, suit = float(mask[115:130, 190:210].mean()), float(mask[400:470, 100:200].mean())
    return f"cheek {cheek:.2f}, suit {suit:.2f}", cheek > 0.5 and cheek > suit + 0.3


def check_chinese_ner(run, photo):
    with open(os.path.join(photo.models, "chinese_ner", "tokenizer.json"), encoding="utf-8") as f:
        vocab = json.load(f)["model"]["vocab"]
    text = "合影里有张伟和李娜"
    ids = np.array([[vocab["[CLS]"]] + [vocab.get(c, vocab["[UNK]"]) for c in text] + [vocab["[SEP]"]]], np.int64)
    out = list(run({"input_ids": ids, "attention_mask": np.ones_like(ids),
                    "token_type_ids": np.zeros_like(ids)}).values())[0][0]
    labels = "".join(str(int(v)) for v in np.argmax(out, axis=-1)[1:-1])
    return f"labels {labels} for {text}", labels == "000012012"


# Four backdrops (the workshop and the cat's fur of the same brown tones among them), as python3-skimage ships them.
SCENE_BACKDROPS = (data.rocket, data.coffee, data.chelsea, lambda: data.stereo_motorcycle()[0])
WARM_LIGHT = (1.08, 0.93, 0.68)


def scene_shot(backdrop, person, gains=(1.0, 1.0, 1.0), mirror=False):
    """[224, 224, 3]: `person` standing on the bottom edge, two thirds of the photo high, in front of `backdrop`
    (mirrored if asked), under a light that scales the channels by `gains`."""
    frame = np.asarray(Image.fromarray(backdrop[:, ::-1] if mirror else backdrop).resize((336, 224), Image.BILINEAR),
                       np.float32)
    height = 150
    width = person.width * height // person.height
    frame[224 - height:, 96:96 + width] = np.asarray(person.resize((width, height), Image.BILINEAR), np.float32)
    shot = Image.fromarray(np.clip(frame * np.array(gains, np.float32), 0, 255).astype(np.uint8))
    return np.asarray(shot.resize((224, 224), Image.BILINEAR), np.float32)


def check_dinov2_scene(run, photo):
    def descriptor(pixels):
        return list(run({"": imagenet(pixels)}).values())[0].reshape(-1).astype(np.float64)
    person = photo.image.crop((100, 0, 356, 320))
    backdrops = [np.asarray(read()) for read in SCENE_BACKDROPS]
    shots = [descriptor(scene_shot(b, person)) for b in backdrops]
    copies = {"darkened": {"gains": (0.5, 0.5, 0.5)}, "warm": {"gains": WARM_LIGHT}, "mirrored": {"mirror": True}}
    nearest, own = [], []
    for b, backdrop in enumerate(backdrops):
        for kind in copies.values():
            to_shots = [cosine(descriptor(scene_shot(backdrop, person, **kind)), shot) for shot in shots]
            nearest.append(int(np.argmax(to_shots)) == b)
            own.append(to_shots[b])
    apart = max(cosine(shots[i], shots[j]) for i in range(len(shots)) for j in range(i + 1, len(shots)))
    measured = (f"{sum(nearest)} of {len(nearest)} darkened, warm and mirrored copies nearest their backdrop; "
                f"cosine to it at least {min(own):.2f}, between backdrops at most {apart:.2f}")
    return measured, all(nearest) and min(own) > apart + 0.05


# model id → its check
CHECKS = {
    "face_detection": check_face_detection,
    "face_recognition": check_face_recognition,
    "face_mesh": check_face_mesh,
    "eye_classifier": check_eye_classifier,
    "face_quality": check_face_quality,
    "rtmpose": check_rtmpose,
    "super_resolution_x4": check_super_resolution_x4,
    "super_resolution_x2": check_super_resolution_x2,
    "portrait_matting": check_portrait_matting,
    "landmark_106": check_landmark_106,
    "fbbr": check_fbbr,
    "portrait_generator": check_portrait_generator,
    "flaw_detection": check_flaw_detection,
    "flaw_inpainting": check_flaw_inpainting,
    "lama_inpaint": check_lama_inpaint,
    "face_restoration": check_face_restoration,
    "face_parsing": check_face_parsing,
    "skin_seg": check_skin_seg,
    "chinese_ner": check_chinese_ner,
    "dinov2_scene": check_dinov2_scene,
}
