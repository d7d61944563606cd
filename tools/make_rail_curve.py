#!/usr/bin/python3
"""Generates engine/RailCurve.cpp: the op-amp's output swing on a 9 V single supply.

The curve holds 8001 absolute output voltages for op-amp internal voltages from +4 V (point 0)
down to -4 V (point 8000), 1000 points per volt, each rounded to six decimals.

Method (standard library only):
  * Linear region, -2.6 V <= x <= +2.6 V: the straight line
        out = 4.5 + 0.99996825 x + 0.0000105
    (4.5 V bias of the single supply, gain a hair below one, a 10.5 uV offset).
  * Beyond +/-2.6 V: a monotone piecewise cubic Hermite (Fritsch-Carlson / PCHIP with the
    weighted-harmonic-mean slopes) through the measured points of the bend into each rail.
    Its first knot is the line's value at +/-2.6 V with the line's slope, so the curve and its
    slope are continuous where the line meets the bend.
  * On the positive side the curve is flat at 7.476274 V from +3.817 V to +4 V (the output
    sits on the rail); the flat knots give PCHIP zero slope there.
  * The measured points are written exactly (they are also knots of the cubic, or lie within
    a microvolt of the line in the linear region).
The script checks the result (monotone, measured points exact, line within 1.2 uV, flat rail)
before writing. Rounding to six decimals is monotone, so a monotone cubic stays monotone.

Run from the project root:  /usr/bin/python3 tools/make_rail_curve.py
"""

from decimal import ROUND_HALF_UP, Decimal
import os
import sys

COUNT = 8001
SCALE = 1000.0
BIAS = 4.5
LINE_GAIN = 0.99996825
LINE_OFFSET = 0.0000105
LINEAR_LIMIT = 2.6  # the line holds for |x| <= 2.6 V
FLAT_FROM = 3.817  # the positive rail is reached here
RAIL_HIGH = 7.476274

# Measured points: (input volts, stored absolute output volts).
TELLING = [
    (4.00, 7.476274), (3.85, 7.476274), (3.80, 7.476246), (3.50, 7.470361), (3.20, 7.452914),
    (3.00, 7.423193), (2.90, 7.383450), (2.85, 7.346043), (2.80, 7.299285), (2.75, 7.249829),
    (2.70, 7.199911), (2.50, 6.999931), (2.00, 6.499947), (1.00, 5.499979), (0.00, 4.500011),
    (-1.00, 3.500043), (-2.00, 2.500074), (-2.50, 2.000090), (-2.70, 1.800110), (-2.75, 1.750190),
    (-2.80, 1.700726), (-2.85, 1.653928), (-2.90, 1.616419), (-3.00, 1.576525), (-3.20, 1.548841),
    (-3.50, 1.537613), (-3.80, 1.533308), (-4.00, 1.531887),
]


def line(x):
    return BIAS + LINE_GAIN * x + LINE_OFFSET


def point_input(i):
    return 4.0 - i / SCALE


def pchip_slopes(xs, ys, left_slope=None, right_slope=None):
    """Fritsch-Carlson shape-preserving slopes (weighted harmonic mean, as in PCHIP).
    An end slope given explicitly replaces the three-point end formula."""
    n = len(xs)
    h = [xs[k + 1] - xs[k] for k in range(n - 1)]
    delta = [(ys[k + 1] - ys[k]) / h[k] for k in range(n - 1)]
    d = [0.0] * n
    for k in range(1, n - 1):
        if delta[k - 1] == 0.0 or delta[k] == 0.0 or (delta[k - 1] > 0) != (delta[k] > 0):
            d[k] = 0.0
        else:
            w1 = 2.0 * h[k] + h[k - 1]
            w2 = h[k] + 2.0 * h[k - 1]
            d[k] = (w1 + w2) / (w1 / delta[k - 1] + w2 / delta[k])

    def end_slope(h0, h1, d0, d1):
        s = ((2.0 * h0 + h1) * d0 - h0 * d1) / (h0 + h1)
        if (s > 0) != (d0 > 0) or d0 == 0.0:
            return 0.0
        if (d0 > 0) != (d1 > 0) and abs(s) > abs(3.0 * d0):
            return 3.0 * d0
        return s

    d[0] = left_slope if left_slope is not None else end_slope(h[0], h[1], delta[0], delta[1])
    d[-1] = right_slope if right_slope is not None else end_slope(h[-1], h[-2], delta[-1], delta[-2])
    return d


def hermite(xs, ys, ds, x):
    k = 0
    while k < len(xs) - 2 and x > xs[k + 1]:
        k += 1
    h = xs[k + 1] - xs[k]
    t = (x - xs[k]) / h
    t2 = t * t
    t3 = t2 * t
    return ((2 * t3 - 3 * t2 + 1) * ys[k] + (t3 - 2 * t2 + t) * h * ds[k]
            + (-2 * t3 + 3 * t2) * ys[k + 1] + (t3 - t2) * h * ds[k + 1])


def make_bend(knots, left_slope=None, right_slope=None):
    knots = sorted(knots)
    xs = [k[0] for k in knots]
    ys = [k[1] for k in knots]
    ds = pchip_slopes(xs, ys, left_slope, right_slope)
    return lambda x: hermite(xs, ys, ds, x)


def round6(v):
    return float(Decimal(repr(v)).quantize(Decimal("0.000001"), rounding=ROUND_HALF_UP))


def build():
    upper = [(x, y) for x, y in TELLING if x > LINEAR_LIMIT and x <= FLAT_FROM]
    upper += [(LINEAR_LIMIT, line(LINEAR_LIMIT)), (FLAT_FROM, RAIL_HIGH)]
    lower = [(x, y) for x, y in TELLING if x < -LINEAR_LIMIT]
    lower += [(-LINEAR_LIMIT, line(-LINEAR_LIMIT))]
    # The line's slope where the bend starts. The output lands on the rail at +3.817 V with the
    # three-point end slope, so the points just below it already sit under the rail.
    upper_bend = make_bend(upper, left_slope=LINE_GAIN)
    lower_bend = make_bend(lower, right_slope=LINE_GAIN)

    telling_by_index = {int(round((4.0 - x) * SCALE)): y for x, y in TELLING}
    values = []
    for i in range(COUNT):
        x = point_input(i)
        if i in telling_by_index:
            v = telling_by_index[i]
        elif x >= FLAT_FROM - 1e-12:
            v = RAIL_HIGH
        elif x > LINEAR_LIMIT + 1e-12:
            v = upper_bend(x)
        elif x < -LINEAR_LIMIT - 1e-12:
            v = lower_bend(x)
        else:
            v = line(x)
        values.append(round6(v))
    return values, telling_by_index


def check(values, telling_by_index):
    errors = []
    for i in range(COUNT - 1):
        if values[i + 1] > values[i]:
            errors.append("rises from point %d to %d" % (i, i + 1))
    for i, y in telling_by_index.items():
        if abs(values[i] - y) > 1e-9:
            errors.append("point %d is %.6f, not %.6f" % (i, values[i], y))
    for i in range(COUNT):
        x = point_input(i)
        if abs(x) <= LINEAR_LIMIT + 1e-12 and abs(values[i] - line(x)) > 1.2e-6:
            errors.append("point %d is %.3g V off the line" % (i, values[i] - line(x)))
        if x >= FLAT_FROM - 1e-12 and values[i] != RAIL_HIGH:
            errors.append("point %d is below the rail" % i)
    return errors


def write(values, path):
    lines = [
        "// Generated by tools/make_rail_curve.py; do not edit by hand.",
        "// Absolute output volts of the op-amp on a 9 V single supply for internal voltages from",
        "// +4 V (point 0) down to -4 V (point 8000), 1000 points per volt.",
        "#include \"engine/RailCurve.h\"",
        "",
        "const double railCurve[railCurveCount] = {",
    ]
    per_line = 10
    for start in range(0, COUNT, per_line):
        chunk = values[start:start + per_line]
        lines.append("    " + ", ".join("%.6f" % v for v in chunk) + ",")
    lines.append("};")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    values, telling = build()
    errors = check(values, telling)
    if errors:
        for e in errors[:20]:
            print(e, file=sys.stderr)
        sys.exit(1)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    write(values, os.path.join(root, "engine", "RailCurve.cpp"))
    print("wrote %d points, %.6f .. %.6f" % (COUNT, values[0], values[-1]))


if __name__ == "__main__":
    main()
