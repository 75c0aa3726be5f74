"""The real photo the set-up's check of the fitted models runs on (the astronaut of python3-skimage's
samples, her face at a known place), the ways the checks feed it to the graphs and the measures they take."""

import io

import numpy as np
from PIL import Image
from skimage import data

FACE = (168, 62, 114, 128)  # x, y, width, height of the astronaut's face
LEFT_EYE, NOSE = (202, 101), (224, 127)
IMAGENET_MEAN, IMAGENET_STD = np.array([0.485, 0.456, 0.406]), np.array([0.229, 0.224, 0.225])


class Photo:
    """The astronaut and the crops the checks feed, as float arrays [H, W, 3] on 0..255, beside the folder of
    the fitted models (for the files written beside them)."""

    def __init__(self, models):
        self.image = Image.fromarray(data.astronaut())
        self.models = models

    def crop(self, box, side, height=None):
        """The square (or `side` × `height`) region `box` (x0, y0, x1, y1) of the photo at that size."""
        return np.asarray(self.image.resize((side, height or side), Image.BILINEAR, box=box), np.float32)

    def face_square(self, side, margin=1.0):
        x, y, w, h = FACE
        half = max(w, h) / 2 * margin
        cx, cy = x + w / 2, y + h / 2
        return self.crop((cx - half, cy - half, cx + half, cy + half), side), (cx - half, cy - half, 2 * half / side)


def planes(pixels, offset=0.0, scale=1.0, bgr=False):
    """[H, W, 3] → [1, 3, H, W] of (p − offset) · scale."""
    x = (pixels[..., ::-1] if bgr else pixels).astype(np.float32)
    return np.ascontiguousarray(((x - offset) * scale).transpose(2, 0, 1)[None], np.float32)


def imagenet(pixels):
    return np.ascontiguousarray(((pixels / 255.0 - IMAGENET_MEAN) / IMAGENET_STD).transpose(2, 0, 1)[None], np.float32)


def psnr(a, b):
    return 10 * np.log10(255.0 ** 2 / max(np.mean((np.asarray(a, np.float64) - b) ** 2), 1e-10))


def jpeg(pixels, quality):
    buffer = io.BytesIO()
    Image.fromarray(np.clip(pixels, 0, 255).astype(np.uint8)).save(buffer, "JPEG", quality=quality)
    return np.asarray(Image.open(io.BytesIO(buffer.getvalue())).convert("RGB"), np.float32)


def shrunk(pixels, factor):
    image = Image.fromarray(np.clip(pixels, 0, 255).astype(np.uint8))
    small = image.resize((image.width // factor, image.height // factor), Image.BICUBIC)
    return np.asarray(small.resize(image.size, Image.BICUBIC), np.float32)


def cosine(a, b):
    return float(np.dot(a, b) / (np.linalg.norm(a) * np.linalg.norm(b)))


def laplacian_energy(grey):
    lap = 4 * grey[1:-1, 1:-1] - grey[:-2, 1:-1] - grey[2:, 1:-1] - grey[1:-1, :-2] - grey[1:-1, 2:]
    return float(np.mean(lap ** 2))


def with_spots(pixels, centres, radius, darker):
    out = pixels.copy()
    yy, xx = np.mgrid[:out.shape[0], :out.shape[1]]
    for cx, cy in centres:
        out[(xx - cx) ** 2 + (yy - cy) ** 2 <= radius ** 2] -= darker
    return np.clip(out, 0, 255)


def hole(side, box):
    mask = np.zeros((side, side), np.float32)
    x0, y0, x1, y1 = box
    mask[y0:y1, x0:x1] = 1.0
    return mask
