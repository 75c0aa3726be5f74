#!/usr/bin/python3
"""Draws the app's own still images: the dark backdrop of the splash and sign-in pages, the app logo, and
the logo at the desktop's icon sizes (installed into the hicolor icon theme).

The files are committed under app/assets; run this again only to change them:
    /usr/bin/python3 tools/app_images/make_app_images.py app/assets
"""
import random
import sys
from pathlib import Path

from PIL import Image, ImageChops, ImageDraw, ImageFilter

ACCENT = (43, 200, 127)
BACKDROP_SIZE = (1280, 960)
LOGO_SIZE = 256
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def vertical_gradient(size, top, bottom):
    width, height = size
    column = Image.new("RGB", (1, height))
    for y in range(height):
        t = y / (height - 1)
        column.putpixel((0, y), tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)))
    return column.resize(size)


def soft_shapes(size, rng):
    """Large blurred discs in muted greens and blues, added as light over the gradient."""
    layer = Image.new("RGB", size)
    draw = ImageDraw.Draw(layer)
    width, height = size
    for _ in range(7):
        radius = rng.randint(height // 6, height // 3)
        cx, cy = rng.randint(0, width), rng.randint(0, height)
        tint = rng.choice([(20, 70, 50), (18, 50, 70), (40, 40, 60), (16, 60, 44)])
        draw.ellipse((cx - radius, cy - radius, cx + radius, cy + radius), fill=tint)
    return layer.filter(ImageFilter.GaussianBlur(radius=height // 8))


def thin_rings(size, rng):
    """A few faint rings, like out-of-focus highlights."""
    layer = Image.new("RGB", size)
    draw = ImageDraw.Draw(layer)
    width, height = size
    for _ in range(14):
        radius = rng.randint(12, 60)
        cx, cy = rng.randint(width // 3, width), rng.randint(0, height)
        shade = rng.randint(10, 26)
        draw.ellipse((cx - radius, cy - radius, cx + radius, cy + radius), outline=(shade, shade + 6, shade + 3), width=2)
    return layer.filter(ImageFilter.GaussianBlur(radius=3))


def backdrop():
    rng = random.Random(11)
    image = vertical_gradient(BACKDROP_SIZE, (22, 24, 30), (6, 7, 9))
    image = ImageChops.add(image, soft_shapes(BACKDROP_SIZE, rng))
    return ImageChops.add(image, thin_rings(BACKDROP_SIZE, rng))


def logo(pixels=LOGO_SIZE):
    """A rounded dark tile holding an accent-green aperture: three overlapping petals around a dark centre."""
    scale = 4  # drawn large, then reduced, for smooth edges
    size = LOGO_SIZE * scale
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((0, 0, size - 1, size - 1), radius=size // 5, fill=(28, 30, 34, 255))
    centre = size / 2
    petal = size * 0.24
    for dx, dy, alpha in ((0, -0.12, 255), (-0.11, 0.07, 200), (0.11, 0.07, 150)):
        x, y = centre + dx * size, centre + dy * size
        draw.ellipse((x - petal, y - petal, x + petal, y + petal), fill=ACCENT + (alpha,))
    hole = size * 0.07
    draw.ellipse((centre - hole, centre - hole, centre + hole, centre + hole), fill=(28, 30, 34, 255))
    return image.resize((pixels, pixels), Image.LANCZOS)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_app_images.py <assets folder>")
    assets = Path(sys.argv[1])
    (assets / "images").mkdir(parents=True, exist_ok=True)
    (assets / "icons").mkdir(parents=True, exist_ok=True)
    backdrop().save(assets / "images" / "login_bg.jpg", quality=85, optimize=True)
    logo().save(assets / "icons" / "logo.png", optimize=True)
    for pixels in ICON_SIZES:
        folder = assets / "icons" / "hicolor" / f"{pixels}x{pixels}" / "apps"
        folder.mkdir(parents=True, exist_ok=True)
        logo(pixels).save(folder / "vexilo_ai.png", optimize=True)


if __name__ == "__main__":
    main()
