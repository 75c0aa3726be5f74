#!/usr/bin/python3
"""Tabulates the white-balance adaptation and writes its table source.

White balance maps an sRGB-encoded colour (r, g, b) and the temperature and tint sliders (t, s), each in
-1..1, to the white-balanced encoded colour: the colour decoded to linear sRGB, adapted with Bradford from
D65 to a white W(t, s), clamped to 0..1 and encoded again. W lies on the daylight locus at a mired value
that moves linearly with t (t = 1 about 95 mired warmer, near 4000 K; t = -1 as much cooler, near
17000 K), moved off the locus by duv = -0.02 s (s > 0 magenta, s < 0 green); the locus offset is anchored
at D65, so W(0, 0) is D65 itself.

Only the 3 x 3 adaptation matrix depends on the sliders, and it does so smoothly, so the table holds that
matrix on a GRID x GRID lattice over (t, s); the engine interpolates it bilinearly and applies it to the
pixel exactly. A polynomial in the encoded colour cannot follow the clamp and the encoding's steep start,
which left errors of tens of 1/255 steps on saturated colours.

Usage: /usr/bin/python3 white_balance_table.py OUTPUT.inc   (Debian's python3-numpy)
"""
import itertools
import sys

import numpy as np

XYZ_TO_SRGB = np.array([[3.2404542, -1.5371385, -0.4985314],
                        [-0.9692660, 1.8760108, 0.0415560],
                        [0.0556434, -0.2040259, 1.0572252]])
SRGB_TO_XYZ = np.linalg.inv(XYZ_TO_SRGB)
BRADFORD = np.array([[0.8951, 0.2664, -0.1614], [-0.7502, 1.7135, 0.0367], [0.0389, -0.0685, 1.0296]])
D65_XYZ = np.array([0.95047, 1.0, 1.08883])
D65_MIRED = 1e6 / 6504.0
MIRED_PER_T = 95.0
DUV_PER_S = -0.02
# 25 nodes keep the interpolated result within a third of a 1/255 step of the exact adaptation.
GRID = 25
SWEEP_LEVELS = 37


def daylight_xy(kelvin):
    if kelvin <= 7000.0:
        x = -4.6070e9 / kelvin**3 + 2.9678e6 / kelvin**2 + 0.09911e3 / kelvin + 0.244063
    else:
        x = -2.0064e9 / kelvin**3 + 1.9018e6 / kelvin**2 + 0.24748e3 / kelvin + 0.237040
    return x, -3.0 * x * x + 2.87 * x - 0.275


def xy_to_uv(x, y):
    d = -2.0 * x + 12.0 * y + 3.0
    return np.array([4.0 * x / d, 6.0 * y / d])


def uv_to_xy(uv):
    d = 2.0 * uv[0] - 8.0 * uv[1] + 4.0
    return 3.0 * uv[0] / d, 2.0 * uv[1] / d


def locus_uv(mired):
    return xy_to_uv(*daylight_xy(1e6 / mired))


def white_xyz(t, s):
    mired = D65_MIRED + MIRED_PER_T * t
    step = 0.01
    tangent = locus_uv(mired + step) - locus_uv(mired - step)
    tangent /= np.linalg.norm(tangent)
    normal = np.array([-tangent[1], tangent[0]])
    if normal[1] < 0.0:  # positive duv points above the locus, towards green
        normal = -normal
    d65_uv = xy_to_uv(D65_XYZ[0] / D65_XYZ.sum(), D65_XYZ[1] / D65_XYZ.sum())
    uv = d65_uv + (locus_uv(mired) - locus_uv(D65_MIRED)) + DUV_PER_S * s * normal
    x, y = uv_to_xy(uv)
    return np.array([x / y, 1.0, (1.0 - x - y) / y])


def adaptation_in_srgb(t, s):
    cone_gain = (BRADFORD @ white_xyz(t, s)) / (BRADFORD @ D65_XYZ)
    return XYZ_TO_SRGB @ np.linalg.inv(BRADFORD) @ np.diag(cone_gain) @ BRADFORD @ SRGB_TO_XYZ


def srgb_decode(v):
    return np.where(v <= 0.04045, v / 12.92, ((v + 0.055) / 1.055) ** 2.4)


def srgb_encode(v):
    v = np.clip(v, 0.0, 1.0)
    return np.where(v <= 0.0031308, 12.92 * v, 1.055 * v ** (1.0 / 2.4) - 0.055)


def table():
    nodes = np.linspace(-1.0, 1.0, GRID)
    out = np.array([[adaptation_in_srgb(t, s) for s in nodes] for t in nodes])
    # W(0, 0) is D65: the centre node is the identity but for rounding, and must be it exactly.
    centre = GRID // 2
    out[centre, centre] = np.eye(3)
    return out.astype(np.float32)


def interpolated(grid, t, s):
    u = (t + 1.0) * 0.5 * (GRID - 1)
    v = (s + 1.0) * 0.5 * (GRID - 1)
    i = min(int(np.floor(u)), GRID - 2)
    j = min(int(np.floor(v)), GRID - 2)
    a, b = u - i, v - j
    g = grid.astype(np.float64)
    return ((1 - a) * (1 - b) * g[i, j] + a * (1 - b) * g[i + 1, j] + (1 - a) * b * g[i, j + 1]
            + a * b * g[i + 1, j + 1])


def residual(grid):
    """The largest difference from the exact adaptation, in 1/255 steps, between and on the nodes."""
    levels = np.linspace(0.0, 1.0, 17)
    linear = srgb_decode(np.array(list(itertools.product(levels, levels, levels))))
    worst = 0.0
    for t in np.linspace(-1.0, 1.0, SWEEP_LEVELS):
        for s in np.linspace(-1.0, 1.0, SWEEP_LEVELS):
            exact = srgb_encode(linear @ adaptation_in_srgb(t, s).T)
            approx = srgb_encode(linear @ interpolated(grid, t, s).T)
            worst = max(worst, float(np.abs(exact - approx).max()) * 255.0)
    return worst


def write_source(path, grid, worst):
    lines = [
        "// Written by tools/white_balance/white_balance_table.py: do not edit. The white-balance adaptation in",
        f"// linear sRGB on a {GRID} x {GRID} lattice over temperature and tint (each -1..1, temperature slowest),",
        "// one row-major 3 x 3 matrix a node.",
        f"// Largest difference of the interpolated adaptation from the exact one, in 1/255 steps: {worst:.3f}.",
    ]
    for t_row in grid:
        for matrix in t_row:
            lines.append("    " + ", ".join(f"{float(v):.9g}" for v in matrix.reshape(9)) + ",")
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    grid = table()
    worst = residual(grid)
    write_source(argv[1], grid, worst)
    print(f"largest difference (1/255): {worst:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
