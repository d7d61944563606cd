#!/usr/bin/python3
"""Draws the editor's six pictures and writes them to editor/images/.

    /usr/bin/python3 tools/make_artwork.py [output-folder]

Needs Debian's python3-pil, python3-numpy and fonts-dejavu-core (developer
machines only; the build just embeds the committed PNG files). The output is
deterministic: the same inputs give byte-identical files.

Everything is drawn at SS times the final size with analytic coverage, lit from
the upper left, then reduced with a Lanczos filter and quantised to a palette.
"""

import math
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

SS = 4  # supersampling factor

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_STENCIL = os.path.join(FONT_DIR, "DejaVuSansCondensed-Bold.ttf")
FONT_SMALL = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
FONT_FIGURES = os.path.join(FONT_DIR, "DejaVuSansCondensed-Bold.ttf")

# Light from the upper left, a little above the face (x right, y down, z out).
LIGHT = np.array([-0.55, -0.62, 0.56])
LIGHT = LIGHT / np.linalg.norm(LIGHT)
HALF = LIGHT + np.array([0.0, 0.0, 1.0])
HALF = HALF / np.linalg.norm(HALF)

YELLOW = np.array([236.0, 190.0, 38.0]) / 255.0


# ----------------------------------------------------------------------------
# Canvas helpers: float RGBA in premultiplied form, drawn at SS x size.


def grid(w, h, ox=0.0, oy=0.0):
    """Pixel-centre coordinates of a supersampled w x h canvas, in final pixels."""
    xs = (np.arange(w * SS) + 0.5) / SS - ox
    ys = (np.arange(h * SS) + 0.5) / SS - oy
    return np.meshgrid(xs, ys)


def coverage(sdf):
    """Anti-aliased coverage of a signed distance (in final pixels, < 0 inside)."""
    return np.clip(0.5 - sdf * SS, 0.0, 1.0)


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.rgb = np.zeros((h * SS, w * SS, 3))  # premultiplied
        self.a = np.zeros((h * SS, w * SS))

    def over(self, rgb, alpha):
        """Composite straight colour rgb (HxWx3 or 3) with coverage alpha on top."""
        alpha = np.clip(alpha, 0.0, 1.0)
        rgb = np.broadcast_to(rgb, self.rgb.shape)
        self.rgb = rgb * alpha[..., None] + self.rgb * (1.0 - alpha[..., None])
        self.a = alpha + self.a * (1.0 - alpha)

    def shadow(self, alpha, darkness=1.0):
        self.over(np.zeros(3), alpha * darkness)

    def reduce(self):
        """Lanczos reduction to the final size; returns straight RGBA uint8."""
        def down(ch):
            im = Image.fromarray(ch.astype(np.float32), "F")
            im = im.resize((self.w, self.h), Image.LANCZOS)
            return np.asarray(im, dtype=np.float64)

        a = np.clip(down(self.a), 0.0, 1.0)
        rgb = np.stack([down(self.rgb[..., i]) for i in range(3)], axis=-1)
        rgb = np.clip(rgb, 0.0, None)
        safe = np.where(a > 1e-6, a, 1.0)
        rgb = np.clip(rgb / safe[..., None], 0.0, 1.0)
        out = np.concatenate([rgb, a[..., None]], axis=-1)
        return np.round(out * 255.0).astype(np.uint8)


def gaussian(arr, sigma):
    """Separable Gaussian blur of a float array, sigma in array pixels, edges clamped."""
    half = max(1, int(math.ceil(3.0 * sigma)))
    taps = np.exp(-0.5 * (np.arange(-half, half + 1) / sigma) ** 2)
    taps = taps / taps.sum()
    for axis in (0, 1):
        pad = [(0, 0), (0, 0)]
        pad[axis] = (half, half)
        padded = np.pad(arr, pad, mode="edge")
        out = np.zeros_like(arr)
        n = arr.shape[axis]
        for i, w in enumerate(taps):
            out += w * (padded[i:i + n, :] if axis == 0 else padded[:, i:i + n])
        arr = out
    return arr


def blur(arr, radius):
    """Gaussian blur of a supersampled float array (sigma in final pixels)."""
    return gaussian(arr, radius * SS)


def shade(n, base, diffuse=0.9, ambient=0.35, specular=0.5, power=30.0):
    """Lambert plus Blinn-Phong for unit normals n (..., 3) and colour base."""
    ndl = np.clip(n @ LIGHT, 0.0, 1.0)
    ndh = np.clip(n @ HALF, 0.0, 1.0)
    col = base * (ambient + diffuse * ndl)[..., None]
    col = col + (specular * ndh ** power)[..., None]
    return np.clip(col, 0.0, 1.0)


def normals(nx, ny, nz=None):
    if nz is None:
        nz = np.ones_like(nx)
    n = np.stack([nx, ny, nz], axis=-1)
    return n / np.linalg.norm(n, axis=-1, keepdims=True)


def noise(shape, seed, radius):
    """Deterministic smooth noise, zero mean, unit spread."""
    rng = np.random.default_rng(seed)
    field = rng.standard_normal(shape)
    if radius > 0:
        field = gaussian(field, radius)
    field = field - field.mean()
    return field / (field.std() + 1e-12)


def rounded_rect_sdf(x, y, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - r, (y1 - y0) / 2.0 - r
    qx = np.abs(x - cx) - hx
    qy = np.abs(y - cy) - hy
    outside = np.hypot(np.maximum(qx, 0.0), np.maximum(qy, 0.0))
    inside = np.minimum(np.maximum(qx, qy), 0.0)
    return outside + inside - r


def segment_sdf(x, y, ax, ay, bx, by, half_width):
    px, py = x - ax, y - ay
    dx, dy = bx - ax, by - ay
    t = np.clip((px * dx + py * dy) / (dx * dx + dy * dy), 0.0, 1.0)
    return np.hypot(px - t * dx, py - t * dy) - half_width


def polyline_sdf(x, y, points, half_width):
    d = None
    for (ax, ay), (bx, by) in zip(points[:-1], points[1:]):
        s = segment_sdf(x, y, ax, ay, bx, by, half_width)
        d = s if d is None else np.minimum(d, s)
    return d


# ----------------------------------------------------------------------------
# Palette output


def _nearest(points, centres):
    """Index of the nearest centre for every point (squared Euclidean)."""
    out = np.empty(len(points), dtype=np.int64)
    cc = (centres ** 2).sum(axis=1)
    for i in range(0, len(points), 16384):
        chunk = points[i:i + 16384]
        d = cc[None, :] - 2.0 * chunk @ centres.T
        out[i:i + 16384] = np.argmin(d, axis=1)
    return out


def quantise(rgba, colours=256, iterations=12):
    """Palette of at most `colours` entries and an index per pixel.

    Colours are compared premultiplied (a faint shadow pixel matters as little as
    it shows), seeded by Pillow's octree and refined by Lloyd iterations, so that
    every pixel gets the truly nearest entry. Entries are sorted by alpha and
    brightness, transparent ones first."""
    h, w, _ = rgba.shape
    px = rgba.reshape(-1, 4).astype(np.float64)
    feat = np.concatenate([px[:, :3] * px[:, 3:] / 255.0, px[:, 3:]], axis=1)
    uniq, inverse, counts = np.unique(np.round(feat, 3), axis=0, return_inverse=True, return_counts=True)
    inverse = inverse.reshape(-1)
    seed = Image.fromarray(rgba, "RGBA").quantize(colors=colours, method=Image.Quantize.FASTOCTREE)
    seed_pal = np.frombuffer(seed.palette.palette, dtype=np.uint8).reshape(-1, 4).astype(np.float64)
    seed_pal = seed_pal[np.unique(np.asarray(seed))]
    centres = np.concatenate([seed_pal[:, :3] * seed_pal[:, 3:] / 255.0, seed_pal[:, 3:]], axis=1)
    weights = counts.astype(np.float64)
    for _ in range(iterations):
        label = _nearest(uniq, centres)
        sums = np.zeros_like(centres)
        np.add.at(sums, label, uniq * weights[:, None])
        total = np.bincount(label, weights=weights, minlength=len(centres))
        used = total > 0
        centres[used] = sums[used] / total[used, None]
    label = _nearest(uniq, centres)
    used = np.unique(label)
    centres = centres[used]
    remap = np.full(label.max() + 1, -1)
    remap[used] = np.arange(len(used))
    label = remap[label]

    alpha = np.clip(np.round(centres[:, 3]), 0, 255)
    safe = np.where(alpha > 0, alpha, 1.0)
    straight = np.where(alpha[:, None] > 0, np.clip(np.round(centres[:, :3] * 255.0 / safe[:, None]), 0, 255), 0)
    order = np.lexsort((straight.sum(axis=1), alpha))
    rank = np.empty_like(order)
    rank[order] = np.arange(len(order))
    palette = np.concatenate([straight, alpha[:, None]], axis=1)[order].astype(np.uint8)
    index = rank[label][inverse].reshape(h, w).astype(np.uint8)
    return palette, index


def save_palette(rgba, path, transparent):
    """Quantise to at most 256 colours and save an 8-bit palette PNG.

    With transparency the palette carries per-entry alpha (tRNS); without, the
    image must be opaque and the PNG has no tRNS chunk at all."""
    if not transparent:
        assert (rgba[..., 3] == 255).all()
    palette, index = quantise(rgba)
    im = Image.fromarray(index, "P")
    rgb = palette[:, :3].reshape(-1).tolist()
    im.putpalette(rgb + [0] * (768 - len(rgb)))
    options = {"bits": 8, "optimize": False}
    if transparent:
        alphas = palette[:, 3].tolist()
        while alphas and alphas[-1] == 255:  # trailing opaque entries may be left out
            alphas.pop()
        options["transparency"] = bytes(alphas if alphas else [255])
    im.save(path, **options)


def save_rgba(rgba, path):
    Image.fromarray(rgba, "RGBA").save(path, optimize=False)


def stack_frames(frames):
    return np.concatenate(frames, axis=0)


# ----------------------------------------------------------------------------
# Knob: 81 frames of 80 x 80, a black knurled knob 52 pixels across.

KNOB_FRAMES = 81
KNOB_SIZE = 80
KNOB_RADIUS = 26.0
KNOB_CAP = 18.6
KNOB_TEETH = 40
LIGHT_ANGLE = math.atan2(LIGHT[1], LIGHT[0])


def knob_frame(angle_deg):
    c = Canvas(KNOB_SIZE, KNOB_SIZE)
    x, y = grid(KNOB_SIZE, KNOB_SIZE, KNOB_SIZE / 2.0, KNOB_SIZE / 2.0)
    r = np.hypot(x, y)
    th = np.arctan2(y, x)  # clockwise on screen, y points down
    rot = math.radians(angle_deg)
    cos_t, sin_t = np.cos(th), np.sin(th)

    # Soft shadow thrown to the lower right plus a tight contact shadow.
    far = coverage(np.hypot(x - 2.6, y - 3.6) - KNOB_RADIUS)
    near = coverage(np.hypot(x - 0.7, y - 1.1) - KNOB_RADIUS)
    c.shadow(blur(far, 2.8), 0.72)
    c.shadow(blur(near, 0.9), 0.55)

    # Knurled skirt: teeth turn with the knob, the light stays put.
    phase = KNOB_TEETH * (th - rot)
    outline = KNOB_RADIUS - 0.45 * (1.0 - np.cos(phase))
    u = np.clip((r - KNOB_CAP) / (KNOB_RADIUS - KNOB_CAP), 0.0, 1.0)
    slope = 0.35 + 1.9 * u * u
    tooth = 0.95 * np.sin(phase) * smoothstep(0.05, 0.35, u)
    n = normals(slope * cos_t - tooth * sin_t, slope * sin_t + tooth * cos_t)
    skirt = shade(n, np.array([0.24, 0.24, 0.25]), diffuse=1.0, ambient=0.07, specular=0.36, power=12.0)
    # a darker valley between teeth
    skirt = skirt * (0.78 + 0.22 * np.cos(phase) ** 2)[..., None]

    # Cap: a shallow chamfer at its rim and a spun, slightly domed top.
    chamfer = smoothstep(KNOB_CAP - 1.6, KNOB_CAP - 0.2, r)
    dome = 0.10 * r / KNOB_CAP + 1.1 * chamfer
    n_cap = normals(dome * cos_t, dome * sin_t)
    cap = shade(n_cap, np.array([0.085, 0.085, 0.09]), diffuse=0.9, ambient=0.3, specular=0.45, power=16.0)
    bowtie = np.cos(th - LIGHT_ANGLE) ** 2 * (1.0 - chamfer) * smoothstep(1.0, 6.0, r)
    cap = cap + (0.07 * bowtie ** 3 + 0.025 * bowtie)[..., None]
    # a fine dark line where cap meets skirt
    seam = np.exp(-(((r - KNOB_CAP) / 0.35) ** 2))
    cap_cov = coverage(r - KNOB_CAP)
    body = cap * cap_cov[..., None] + skirt * (1.0 - cap_cov[..., None])
    body = body * (1.0 - 0.6 * seam)[..., None]

    # Yellow marker on the cap, from the rim inwards.
    a = math.radians(angle_deg)
    dx, dy = math.sin(a), -math.cos(a)
    r0, r1 = 8.6, KNOB_CAP - 2.1
    bar = segment_sdf(x, y, r0 * dx, r0 * dy, r1 * dx, r1 * dy, 1.45)
    bar_cov = coverage(bar)
    ndl = np.clip(n_cap @ LIGHT, 0.0, 1.0)
    paint = YELLOW * (0.78 + 0.32 * ndl)[..., None]
    paint = np.clip(paint + 0.05, 0.0, 1.0)
    edge = coverage(bar - 0.45) * (1.0 - bar_cov)
    body = body * (1.0 - 0.5 * edge)[..., None]
    body = paint * bar_cov[..., None] + body * (1.0 - bar_cov[..., None])

    c.over(body, coverage(r - outline))
    return c.reduce()


def make_knob_strip():
    frames = []
    for k in range(KNOB_FRAMES):
        angle = -135.0 + 3.375 * k
        frames.append(knob_frame(angle))
    return stack_frames(frames)


# ----------------------------------------------------------------------------
# Stencil lettering


def _holes(mask):
    """Labels of the enclosed counters of a binary glyph mask (0 = none)."""
    h, w = mask.shape
    img = Image.fromarray(np.pad(np.where(mask, 255, 0).astype(np.uint8), 1), "L").copy()
    ImageDraw.floodfill(img, (0, 0), 128)
    arr = np.asarray(img).copy()
    labels = np.zeros(arr.shape, dtype=np.int32)
    count = 0
    while True:
        ys, xs = np.nonzero(arr == 0)
        if len(ys) == 0:
            break
        count += 1
        fill = Image.fromarray(arr, "L").copy()
        ImageDraw.floodfill(fill, (int(xs[0]), int(ys[0])), 64)
        now = np.asarray(fill).copy()
        labels[(now == 64)] = count
        arr = now.copy()
        arr[arr == 64] = 1
    return labels[1:-1, 1:-1], count


def stencil_mask(text, cap_height, stretch=1.0, tracking=0.08, bridge=0.13):
    """A binary mask at SS x scale of text in heavy capitals with stencil bridges:
    every closed counter is opened by a gap above and below its middle."""
    size = int(round(cap_height * SS / 0.73))
    font = ImageFont.truetype(FONT_STENCIL, size)
    widths = [font.getlength(ch) for ch in text]
    pad = size
    total = int(sum(widths) + tracking * size * (len(text) - 1)) + 2 * pad
    canvas = np.zeros((size * 2 + 2 * pad, total), dtype=bool)
    pen = float(pad)
    gap = max(2, int(round(bridge * cap_height * SS)))
    for ch, wch in zip(text, widths):
        glyph = Image.new("L", (int(wch) + 2 * pad, size * 2 + 2 * pad), 0)
        ImageDraw.Draw(glyph).text((pad, pad), ch, font=font, fill=255)
        m = np.asarray(glyph) > 127
        labels, count = _holes(m)
        for lab in range(1, count + 1):
            ys, xs = np.nonzero(labels == lab)
            if len(xs) < 4:
                continue
            xc = int(round(xs.mean()))
            for col in range(xc - gap // 2, xc - gap // 2 + gap):
                top, bottom = ys.min(), ys.max()
                row = top - 1
                while row >= 0 and m[row, col]:
                    m[row, col] = False
                    row -= 1
                row = bottom + 1
                while row < m.shape[0] and m[row, col]:
                    m[row, col] = False
                    row += 1
        x0 = int(round(pen)) - pad
        region = canvas[:, x0:x0 + m.shape[1]]
        region |= m[:, :region.shape[1]]
        pen += wch + tracking * size
    ys, xs = np.nonzero(canvas)
    canvas = canvas[ys.min():ys.max() + 1, xs.min():xs.max() + 1]
    im = Image.fromarray(np.where(canvas, 255, 0).astype(np.uint8), "L")
    if stretch != 1.0:
        im = im.resize((int(round(im.width * stretch)), im.height), Image.BICUBIC)
    return im


def place_word(cover, mask_img, cx, cy, tilt_deg):
    """Adds a word mask, tilted (positive = anticlockwise), centred on (cx, cy)."""
    pad = 8
    im = Image.fromarray(np.pad(np.asarray(mask_img), pad), "L")
    im = im.rotate(tilt_deg, resample=Image.BICUBIC, expand=True)
    m = np.asarray(im, dtype=np.float64) / 255.0
    h, w = m.shape
    x0 = int(round(cx * SS - w / 2.0))
    y0 = int(round(cy * SS - h / 2.0))
    region = cover[y0:y0 + h, x0:x0 + w]
    np.maximum(region, m[:region.shape[0], :region.shape[1]], out=region)


# ----------------------------------------------------------------------------
# Background: 420 x 300, the pedal's face.

BG_W, BG_H = 420, 300
STRIP_TOP = 270  # the dark strip along the bottom edge
FACE_BOTTOM = 268

# (word, centre x, centre y, cap height, tilt in degrees)
BG_WORDS = [
    ("LEVEL", 38.0, 20.5, 10.0, 3.0),
    ("DRIVE", 118.0, 20.5, 10.0, -2.0),
    ("LOW", 193.0, 20.5, 10.0, 2.5),
    ("HIGH", 275.0, 20.5, 10.0, -3.0),
    ("BLEND", 357.0, 20.5, 10.0, 2.0),
    ("PRESENCE", 278.0, 192.0, 8.5, -2.5),
    ("QUALITY", 347.0, 185.0, 8.5, 2.5),
    ("HI", 375.0, 125.5, 8.0, -4.0),
    ("LO", 395.0, 172.0, 8.0, 3.5),
    ("ACTIVE", 113.5, 226.0, 8.0, -2.0),
]

# The controls' boxes in the window (x, y, width, height): the knobs, the quality switch, the
# footswitch, the LED and the input meter. The face under them carries no lettering.
CONTROL_BOXES = [(8, 28, 80, 80), (88, 28, 80, 80), (168, 28, 80, 80), (248, 28, 80, 80),
                 (328, 28, 80, 80), (208, 100, 80, 80), (368, 134, 32, 32), (8, 180, 80, 80),
                 (100, 191, 27, 27), (118, 280, 184, 8)]
# Every word keeps at least this much of the face from the window's left and right edges.
EDGE_MARGIN = 15.0

LOGO_BOX = (26.0, 117.0, 194.0, 174.0)
SCREWS = [(11.0, 113.0, 20.0), (409.0, 113.0, 70.0)]  # centre and slot angle
ACCENT_LINE = [(26.0, 117.0), (191.0, 117.0), (204.5, 130.5), (204.5, 193.0),
               (212.5, 201.0), (384.0, 201.0), (417.5, 167.5)]


def draw_screw(c, x, y, cx, cy, slot_deg):
    dx, dy = x - cx, y - cy
    r = np.hypot(dx, dy)
    R = 4.6
    c.shadow(blur(coverage(np.hypot(dx - 0.8, dy - 1.1) - R), 0.8), 0.8)
    u = np.clip(r / R, 0.0, 1.0)
    tilt = 1.6 * u ** 2
    n = normals(tilt * dx / np.maximum(r, 1e-6), tilt * dy / np.maximum(r, 1e-6))
    a = math.radians(slot_deg)
    # Phillips cross: two slots; their walls catch the light opposite each other
    along1 = dx * math.cos(a) + dy * math.sin(a)
    across1 = -dx * math.sin(a) + dy * math.cos(a)
    slot = np.minimum(np.maximum(np.abs(across1) - 0.55, np.abs(along1) - 3.1),
                      np.maximum(np.abs(along1) - 0.55, np.abs(across1) - 3.1))
    steel = shade(n, np.array([0.62, 0.62, 0.64]), diffuse=0.8, ambient=0.25, specular=0.7, power=20.0)
    slot_cov = coverage(slot)
    slot_col = np.clip(0.10 + 0.05 * (dx + dy), 0.03, 0.2)[..., None] * np.ones(3)
    col = slot_col * slot_cov[..., None] + steel * (1.0 - slot_cov[..., None])
    c.over(col, coverage(r - R))


def check_lettering():
    """Stops the script when a word comes closer than EDGE_MARGIN to the left or right edge or
    touches a control's box (any coverage counts)."""
    for word, cx, cy, cap, tilt_deg in BG_WORDS:
        cover = np.zeros((BG_H * SS, BG_W * SS))
        place_word(cover, stencil_mask(word, cap), cx, cy, tilt_deg)
        ys, xs = np.nonzero(cover > 0.0)
        left, right = xs.min() / SS, (xs.max() + 1) / SS
        top, bottom = ys.min() / SS, (ys.max() + 1) / SS
        if left < EDGE_MARGIN or BG_W - right < EDGE_MARGIN:
            sys.exit("%s spans x %.2f to %.2f: closer than %.0f px to an edge" % (word, left, right, EDGE_MARGIN))
        for bx, by, bw, bh in CONTROL_BOXES:
            if left < bx + bw and right > bx and top < by + bh and bottom > by:
                sys.exit("%s overlaps the control at (%d, %d)" % (word, bx, by))


def make_background():
    check_lettering()
    c = Canvas(BG_W, BG_H)
    x, y = grid(BG_W, BG_H)
    c.over(np.array([0.02, 0.02, 0.022]), np.ones_like(x))

    # The enclosure: black powder coat with a fine wrinkle, bevelled edges.
    face = rounded_rect_sdf(x, y, 0.5, 0.5, BG_W - 0.5, FACE_BOTTOM, 11.0)
    gy, gx = np.gradient(face)
    gl = np.hypot(gx, gy) + 1e-9
    bevel = smoothstep(-3.2, -0.2, face)  # 0 in the flat, 1 at the outer edge
    grain = noise(x.shape, 7, 0.8 * SS / 4.0) * 0.12 + noise(x.shape, 11, 2.2 * SS / 4.0) * 0.07
    hy, hx = np.gradient(grain)
    tilt = 1.8 * bevel ** 1.5
    n = normals(tilt * gx / gl - hx * 3.0, tilt * gy / gl - hy * 3.0)
    base = np.array([0.095, 0.095, 0.10])
    col = shade(n, base, diffuse=0.75, ambient=0.45, specular=0.16, power=10.0)
    # a broad falloff of the light across the face
    falloff = 1.05 - 0.18 * (x / BG_W) - 0.12 * (y / BG_H)
    col = col * falloff[..., None]
    c.over(col, coverage(face))

    # The dark strip along the bottom edge.
    strip = rounded_rect_sdf(x, y, -20.0, STRIP_TOP, BG_W + 20.0, BG_H + 20.0, 1.0)
    strip_col = np.array([0.035, 0.035, 0.04]) + 0.05 * np.exp(-((y - STRIP_TOP - 0.6) / 0.5) ** 2)[..., None]
    c.over(strip_col, coverage(strip))

    for sx, sy, slot in SCREWS:
        draw_screw(c, x, y, sx, sy, slot)

    # Yellow lettering, logo and accent line share one coverage map.
    ink = np.zeros_like(x)
    for word, cx, cy, cap, tilt_deg in BG_WORDS:
        place_word(ink, stencil_mask(word, cap), cx, cy, tilt_deg)
    lx0, ly0, lx1, ly1 = LOGO_BOX
    place_word(ink, stencil_mask("BASS", 23.0, stretch=1.35, tracking=0.12), (lx0 + lx1) / 2.0 - 2.0, 138.0, 2.0)
    place_word(ink, stencil_mask("OVERDRIVE", 11.0, stretch=1.1, tracking=0.16), (lx0 + lx1) / 2.0, 163.0, 1.0)
    line = coverage(polyline_sdf(x, y, ACCENT_LINE, 0.75))
    logo_foot = coverage(segment_sdf(x, y, lx0 + 30.0, ly1 - 0.5, lx1 - 30.0, ly1 - 0.5, 0.6))
    ink = np.maximum(ink, np.maximum(line, logo_foot))
    paint = YELLOW * (1.0 + 0.04 * noise(x.shape, 23, 2.0))[..., None]
    c.over(np.clip(paint, 0.0, 1.0), ink * 0.97)

    rgba = c.reduce()
    im = Image.fromarray(rgba, "RGBA").convert("RGB")
    # The caption is hinted at its final size so that it stays crisp.
    draw = ImageDraw.Draw(im)
    font = ImageFont.truetype(FONT_SMALL, 7)
    text = "INPUT ADJUSTMENT"
    spacing = 0.9
    widths = [font.getlength(ch) for ch in text]
    total = sum(widths) + spacing * (len(text) - 1)
    pen = BG_W / 2.0 - total / 2.0
    for ch, wch in zip(text, widths):
        draw.text((round(pen), 290), ch, font=font, fill=(232, 232, 228))
        pen += wch + spacing
    return np.asarray(im.convert("RGBA"))


# ----------------------------------------------------------------------------
# Input meter: 101 frames of 184 x 8.

METER_W, METER_H, METER_FRAMES = 184, 8, 101
METER_CELL = (0.0, 0.0, 27.0, 8.0)
METER_GROOVE = (29.0, 0.5, 184.0, 7.5)
METER_GREEN = np.array([0.66, 0.86, 0.16])


def meter_frame(k, font):
    c = Canvas(METER_W, METER_H)
    x, y = grid(METER_W, METER_H)
    cx0, cy0, cx1, cy1 = METER_CELL
    cell = rounded_rect_sdf(x, y, cx0, cy0, cx1, cy1, 2.0)
    cell_col = np.array([0.05, 0.05, 0.055]) + (0.05 * smoothstep(-1.2, 0.0, cell) * (y > 6.0))[..., None]
    c.over(cell_col, coverage(cell))

    gx0, gy0, gx1, gy1 = METER_GROOVE
    groove = rounded_rect_sdf(x, y, gx0, gy0, gx1, gy1, 3.0)
    inner = np.clip(-groove / 3.0, 0.0, 1.0)
    # recessed: the upper lip casts a shadow, the lower lip catches the light
    groove_col = (0.025 + 0.02 * inner + 0.10 * np.exp(-((y - gy1 + 0.6) / 0.45) ** 2))[..., None] * np.ones(3)
    c.over(groove_col, coverage(groove))

    fx0, fx1 = gx0 + 1.2, gx1 - 1.2
    level = fx0 + (fx1 - fx0) * k / (METER_FRAMES - 1)
    if k > 0:
        fill = rounded_rect_sdf(x, y, fx0, gy0 + 1.2, fx1, gy1 - 1.2, 1.8)
        fill = np.maximum(fill, x - level)
        glow = 1.0 + 0.35 * np.exp(-((y - 2.6) / 0.9) ** 2) - 0.25 * smoothstep(3.5, 6.0, y)
        fill_col = np.clip(METER_GREEN * glow[..., None], 0.0, 1.0)
        c.over(fill_col, coverage(fill))
    tick_x = (gx0 + gx1) / 2.0
    tick = np.maximum(np.abs(x - tick_x) - 0.45, np.abs(y - 4.0) - 3.0)
    c.over(np.array([0.78, 0.78, 0.74]), coverage(tick) * 0.8)

    im = Image.fromarray(c.reduce(), "RGBA")
    text = "%.2f" % (k * 0.02)
    draw = ImageDraw.Draw(im)
    width = font.getlength(text)
    draw.text(((cx0 + cx1) / 2.0 - width / 2.0, -1), text, font=font, fill=(236, 236, 226, 255))
    return np.asarray(im)


def make_input_strip():
    font = ImageFont.truetype(FONT_FIGURES, 8)
    return stack_frames([meter_frame(k, font) for k in range(METER_FRAMES)])


# ----------------------------------------------------------------------------
# Quality switch: 2 frames of 32 x 32, slanting from upper left to lower right.

SWITCH_SIZE = 32


def switch_frame(up):
    c = Canvas(SWITCH_SIZE, SWITCH_SIZE)
    x, y = grid(SWITCH_SIZE, SWITCH_SIZE, 16.0, 16.0)
    a = math.radians(45.0)
    along = x * math.cos(a) + y * math.sin(a)  # towards the lower right
    across = -x * math.sin(a) + y * math.cos(a)

    def capsule(half_len, half_wid, radius, at=0.0, ox=0.0, oy=0.0):
        al = along - at - (ox * math.cos(a) + oy * math.sin(a))
        ac = across - (-ox * math.sin(a) + oy * math.cos(a))
        qx = np.abs(al) - (half_len - radius)
        qy = np.abs(ac) - (half_wid - radius)
        return np.hypot(np.maximum(qx, 0), np.maximum(qy, 0)) + np.minimum(np.maximum(qx, qy), 0) - radius

    plate = capsule(15.5, 6.2, 6.0)
    c.shadow(blur(coverage(capsule(15.5, 6.2, 6.0, ox=1.0, oy=1.5)), 1.0), 0.7)
    gy, gx = np.gradient(plate)
    gl = np.hypot(gx, gy) + 1e-9
    edge = smoothstep(-2.0, 0.0, plate)
    n = normals(1.4 * edge * gx / gl, 1.4 * edge * gy / gl)
    col = shade(n, np.array([0.10, 0.10, 0.105]), diffuse=1.0, ambient=0.3, specular=0.35, power=14.0)
    c.over(col, coverage(plate))

    slot = capsule(10.5, 2.1, 2.0)
    slot_col = (0.02 + 0.06 * smoothstep(0.0, 2.0, across))[..., None] * np.ones(3)
    c.over(slot_col, coverage(slot))

    at = -5.8 if up else 5.8
    c.shadow(blur(coverage(capsule(4.6, 4.4, 1.2, at=at, ox=0.8, oy=1.2)), 0.8), 0.8)
    slider = capsule(4.6, 4.4, 1.2, at=at)
    sy, sx = np.gradient(slider)
    sl = np.hypot(sx, sy) + 1e-9
    rim = smoothstep(-1.0, 0.0, slider)
    ridge = np.sin((along - at) * 2.0 * math.pi / 2.3)
    # ridges run across the slider; their flanks face along the slot
    tx = 0.9 * ridge * math.cos(a) + 1.2 * rim * sx / sl
    ty = 0.9 * ridge * math.sin(a) + 1.2 * rim * sy / sl
    col = shade(normals(tx, ty), np.array([0.16, 0.16, 0.17]), diffuse=1.0, ambient=0.2, specular=0.45, power=12.0)
    c.over(col, coverage(slider))
    return c.reduce()


def make_quality_strip():
    return stack_frames([switch_frame(False), switch_frame(True)])


# ----------------------------------------------------------------------------
# LED: 2 frames of 27 x 27 RGBA.

LED_SIZE = 27


def led_frame(lit):
    c = Canvas(LED_SIZE, LED_SIZE)
    x, y = grid(LED_SIZE, LED_SIZE, LED_SIZE / 2.0, LED_SIZE / 2.0)
    r = np.hypot(x, y)
    fade = 1.0 - smoothstep(8.5, 13.4, r)
    if lit:
        glow = 0.95 * np.exp(-(r / 5.2) ** 1.5) * fade
        c.over(np.array([1.0, 0.16, 0.08]), glow)
    c.shadow(blur(coverage(np.hypot(x - 0.6, y - 0.9) - 6.4), 0.7), 0.6 if not lit else 0.25)
    # black bezel ring
    ring = np.hypot(x, y) - 6.3
    u = np.clip((r - 4.6) / 1.7, 0.0, 1.0)
    n = normals(1.2 * (u - 0.3) * x / np.maximum(r, 1e-6), 1.2 * (u - 0.3) * y / np.maximum(r, 1e-6))
    c.over(shade(n, np.array([0.12, 0.12, 0.13]), ambient=0.3, specular=0.5, power=16.0), coverage(ring))
    # the glass dome
    R = 4.7
    z = np.sqrt(np.clip(R * R - r * r, 0.0, None))
    n = normals(x / R, y / R, z / R + 0.05)
    if lit:
        hot = np.exp(-(r / 2.1) ** 2)
        base = np.array([1.0, 0.12, 0.06]) * (1.0 - hot[..., None]) + np.array([1.0, 0.93, 0.82]) * hot[..., None]
        col = base * (0.92 + 0.08 * np.clip(n @ LIGHT, 0, 1))[..., None] + (0.55 * np.clip(n @ HALF, 0, 1) ** 40)[..., None]
    else:
        col = shade(n, np.array([0.36, 0.35, 0.36]), diffuse=0.55, ambient=0.35, specular=0.85, power=40.0)
        col = col * (0.75 + 0.25 * smoothstep(R, 1.0, r))[..., None]
    c.over(np.clip(col, 0.0, 1.0), coverage(r - R))
    return c.reduce()


def make_led_strip():
    return stack_frames([led_frame(False), led_frame(True)])


# ----------------------------------------------------------------------------
# Footswitch: 2 frames of 80 x 80, chrome, released and pressed.

FOOT_SIZE = 80


def chrome(n, th):
    """A bright, high-contrast reflection lit from the upper left."""
    ndl = np.clip(n @ LIGHT, 0.0, 1.0)
    ndh = np.clip(n @ HALF, 0.0, 1.0)
    sky = 0.18 + 0.72 * ndl ** 2.5 + 0.85 * ndh ** 50
    band = 0.10 * np.cos(2.0 * (th - LIGHT_ANGLE))
    v = np.clip(sky + band, 0.0, 1.0)
    return v[..., None] * np.array([0.96, 0.97, 1.0])


def foot_frame(pressed):
    c = Canvas(FOOT_SIZE, FOOT_SIZE)
    x, y = grid(FOOT_SIZE, FOOT_SIZE, FOOT_SIZE / 2.0, FOOT_SIZE / 2.0)
    r = np.hypot(x, y)
    th = np.arctan2(y, x)
    ux, uy = x / np.maximum(r, 1e-6), y / np.maximum(r, 1e-6)

    R_OUT, R_IN = 34.0, 25.5
    c.shadow(blur(coverage(np.hypot(x - 2.2, y - 3.2) - R_OUT), 2.4), 0.75)

    # bezel: a rounded chrome ring
    t = (r - (R_OUT + R_IN) / 2.0) / ((R_OUT - R_IN) / 2.0)
    tilt = 1.3 * np.clip(t, -1.0, 1.0) ** 3 + 0.35 * t
    bezel = chrome(normals(tilt * ux, tilt * uy), th)
    c.over(bezel, coverage(r - R_OUT))
    # the dark well between bezel and cap
    c.over(np.array([0.03, 0.03, 0.035]), coverage(r - R_IN))

    oy = 1.6 if pressed else -0.6
    R_CAP = 21.0 if pressed else 22.0
    if pressed:
        c.shadow(blur(coverage(np.hypot(x - 0.4, y - oy - 0.7) - R_CAP), 0.5), 0.8)
    else:
        c.shadow(blur(coverage(np.hypot(x - 1.2, y - oy - 3.0) - R_CAP), 1.4), 0.95)

    cxr = np.hypot(x, y - oy)
    cth = np.arctan2(y - oy, x)
    cux, cuy = x / np.maximum(cxr, 1e-6), (y - oy) / np.maximum(cxr, 1e-6)
    # cap: a rounded rim, then concentric rings
    rim = smoothstep(R_CAP - 3.0, R_CAP, cxr)
    rings = np.where(cxr < R_CAP - 3.5, 0.55 * np.sin(2.0 * math.pi * cxr / 2.6), 0.0)
    rings = rings * smoothstep(3.0, 5.0, cxr)
    tilt = 1.6 * rim ** 2 + rings
    cap = chrome(normals(tilt * cux, tilt * cuy), cth)
    if pressed:
        cap = cap * 0.9
    c.over(cap, coverage(cxr - R_CAP))
    return c.reduce()


def make_footswitch_strip():
    return stack_frames([foot_frame(False), foot_frame(True)])


# ----------------------------------------------------------------------------

# file name, drawing, palette (True = with transparency) or None for RGBA
IMAGES = [
    ("background.png", make_background, False),
    ("knob.png", make_knob_strip, True),
    ("input_meter.png", make_input_strip, True),
    ("quality_switch.png", make_quality_strip, True),
    ("led.png", make_led_strip, None),
    ("footswitch.png", make_footswitch_strip, True),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "editor", "images")
    os.makedirs(out, exist_ok=True)
    for name, draw, transparent in IMAGES:
        rgba = draw()
        path = os.path.join(out, name)
        if transparent is None:
            save_rgba(rgba, path)
        else:
            save_palette(rgba, path, transparent)
        print("%-20s %d x %d" % (name, rgba.shape[1], rgba.shape[0]))


if __name__ == "__main__":
    main()
