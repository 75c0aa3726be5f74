#!/usr/bin/python3
"""Fits the white-balance polynomial and writes its coefficient source.

The polynomial maps an sRGB-encoded colour (r, g, b) and the temperature and tint sliders (t, s), each
in -1..1, to the white-balanced encoded colour. Its target: the colour decoded to linear sRGB, adapted
with Bradford from D65 to a white W(t, s), encoded again and clamped to 0..1. W lies on the daylight
locus at a mired value that moves linearly with t (t = 1 about 95 mired warmer, near 4000 K; t = -1 as
much cooler, near 17000 K), moved off the locus by duv = -0.02 s (s > 0 magenta, s < 0 green); the
locus offset is anchored at D65, so W(0, 0) is D65 itself.

Features: the 252 monomials of degree 0..5 in (r, g, b, t, s), ordered 1, the five variables, then each
degree's products with non-decreasing indices in nested-loop order. The monomials free of t and s keep
the identity (so t = s = 0 changes nothing exactly); the others are fitted by least squares over a grid
of colours x t x s. The pixel function clamps its result to 0..1, so a clamped target is met by any
prediction beyond the clamp: such rows take the prediction as their target in the next round.

Usage: /usr/bin/python3 fit_white_balance.py OUTPUT.inc   (Debian's python3-numpy; about three minutes)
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
GRID_LEVELS = 9
SLIDER_LEVELS = 9
CENSOR_ROUNDS = 20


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


MONOMIALS = [()] + [m for degree in range(1, 6)
                    for m in itertools.combinations_with_replacement(range(5), degree)]
SLIDER_MONOMIALS = [n for n, m in enumerate(MONOMIALS) if any(i >= 3 for i in m)]


def features(v):
    out = np.ones((v.shape[0], len(MONOMIALS)))
    for n, monomial in enumerate(MONOMIALS):
        for i in monomial:
            out[:, n] *= v[:, i]
    return out


def grid():
    levels = np.linspace(0.0, 1.0, GRID_LEVELS)
    colours = np.array(list(itertools.product(levels, levels, levels)))
    inputs, targets = [], []
    for t in np.linspace(-1.0, 1.0, SLIDER_LEVELS):
        for s in np.linspace(-1.0, 1.0, SLIDER_LEVELS):
            linear = srgb_decode(colours) @ adaptation_in_srgb(t, s).T
            inputs.append(np.column_stack([colours, np.full(len(colours), t), np.full(len(colours), s)]))
            targets.append(srgb_encode(linear))
    return np.vstack(inputs), np.vstack(targets)


def fit():
    inputs, model = grid()
    f = features(inputs)
    free = f[:, SLIDER_MONOMIALS]
    coefficients = np.zeros((3, len(MONOMIALS)))
    for channel in range(3):
        coefficients[channel, 1 + channel] = 1.0
        target = model[:, channel].copy()
        for _ in range(CENSOR_ROUNDS):
            solution, *_ = np.linalg.lstsq(free, target - inputs[:, channel], rcond=None)
            prediction = inputs[:, channel] + free @ solution
            target = model[:, channel].copy()
            below = (model[:, channel] <= 0.0) & (prediction < 0.0)
            above = (model[:, channel] >= 1.0) & (prediction > 1.0)
            target[below | above] = prediction[below | above]
        coefficients[channel, SLIDER_MONOMIALS] = solution
    residual = np.abs(np.clip(f @ coefficients.T, 0.0, 1.0) - model) * 255.0
    return coefficients.astype(np.float32), residual


def write_source(path, coefficients, residual):
    lines = [
        "// Written by tools/white_balance/fit_white_balance.py: do not edit. The white-balance polynomial's",
        "// coefficients, one table of 252 per output channel (red, green, blue), in monomial order.",
        f"// Residual of the clamped polynomial against its target on the fitting grid, in 1/255 steps: "
        f"max {residual.max():.2f}, 99th percentile {np.percentile(residual, 99):.2f}, "
        f"median {np.median(residual):.2f}.",
    ]
    for table in coefficients:
        lines.append("{{")
        values = [f"{float(v):.9g}" for v in table]
        for start in range(0, len(values), 6):
            lines.append("    " + ", ".join(values[start:start + 6]) + ",")
        lines.append("}},")
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    coefficients, residual = fit()
    write_source(argv[1], coefficients, residual)
    print(f"residual (1/255): max {residual.max():.2f}, p99 {np.percentile(residual, 99):.2f}, "
          f"median {np.median(residual):.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
