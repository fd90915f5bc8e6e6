"""Small plush-toy painter: supersampled masks, puffy fabric shading, stitches, faces.

A Sprite is painted in design units (roughly final pixels) on a canvas SS times
larger, layer by layer, in premultiplied RGBA. `finish` crops to the drawn
silhouette, adds a soft dark rim, downsamples premultiplied (no dark fringes)
and bleeds edge colours into the transparent pixels so that bilinear filtering
in the game stays clean.
"""

import math

import numpy as np
from PIL import Image, ImageDraw

SS = 4  # supersampling factor
LIGHT = np.array([-0.45, -0.68, 0.58])
LIGHT = LIGHT / np.linalg.norm(LIGHT)
HALF = LIGHT + np.array([0.0, 0.0, 1.0])
HALF = HALF / np.linalg.norm(HALF)


def hexc(h):
    h = h.lstrip("#")
    return np.array([int(h[i : i + 2], 16) / 255.0 for i in (0, 2, 4)])


def col(c):
    if isinstance(c, str):
        return hexc(c)
    return np.array(c[:3], dtype=np.float64)


def mix(a, b, t):
    return col(a) * (1 - t) + col(b) * t


def dark(c, f):
    return col(c) * (1 - f)


def light(c, f):
    c = col(c)
    return c + (1 - c) * f


# ---------------------------------------------------------------- blur helpers


def _box1d(a, r, axis):
    if r < 1:
        return a
    n = a.shape[axis]
    pad = [(0, 0)] * a.ndim
    pad[axis] = (r + 1, r)
    p = np.pad(a, pad, mode="edge")
    c = np.cumsum(p, axis=axis, dtype=np.float64)
    hi = np.take(c, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return ((hi - lo) / (2 * r + 1)).astype(np.float32)


def blur(a, sigma):
    """Gaussian-like blur (three box passes) of a 2D float array."""
    if sigma <= 0.3:
        return a.astype(np.float32)
    r = max(1, int(round(math.sqrt(12 * sigma * sigma / 3 + 1) / 2)))
    out = a.astype(np.float32)
    for _ in range(3):
        out = _box1d(out, r, 0)
        out = _box1d(out, r, 1)
    return out


def smooth(x, e0, e1):
    t = np.clip((x - e0) / (e1 - e0), 0, 1)
    return t * t * (3 - 2 * t)


# ---------------------------------------------------------------- geometry


def bez(p0, p1, p2, p3, n=24):
    pts = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        x = u**3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t**3 * p3[0]
        y = u**3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t**3 * p3[1]
        pts.append((x, y))
    return pts


def path(*segs):
    """Joins point lists / bezier control tuples into one polyline."""
    pts = []
    for s in segs:
        if len(s) == 4 and all(isinstance(q, tuple) for q in s) and not isinstance(s, list):
            s = bez(*s)
        for q in s:
            if not pts or (abs(pts[-1][0] - q[0]) > 1e-6 or abs(pts[-1][1] - q[1]) > 1e-6):
                pts.append(q)
    return pts


def arc_pts(cx, cy, rx, ry, a0, a1, n=32):
    return [
        (cx + rx * math.cos(a0 + (a1 - a0) * i / n), cy + ry * math.sin(a0 + (a1 - a0) * i / n))
        for i in range(n + 1)
    ]


def rot_pts(pts, ang, cx, cy):
    c, s = math.cos(ang), math.sin(ang)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in pts]


def star_pts(cx, cy, ro, ri, n=5, rot=-math.pi / 2):
    pts = []
    for i in range(2 * n):
        r = ro if i % 2 == 0 else ri
        a = rot + math.pi * i / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def offset_poly(pts, d):
    """Moves each vertex of a closed polygon d along its averaged normal (inward for d>0 on cw)."""
    n = len(pts)
    out = []
    for i in range(n):
        x0, y0 = pts[i - 1]
        x1, y1 = pts[i]
        x2, y2 = pts[(i + 1) % n]
        nx = -(y2 - y0)
        ny = x2 - x0
        ln = math.hypot(nx, ny) or 1
        out.append((x1 + d * nx / ln, y1 + d * ny / ln))
    return out


# ---------------------------------------------------------------- the sprite


class Sprite:
    def __init__(self, w=300, h=340, seed=1, pad=40):
        self.w, self.h = w, h
        self.pad = pad
        self.W, self.H = (w + 2 * pad) * SS, (h + 2 * pad) * SS
        self.rgb = np.zeros((self.H, self.W, 3), np.float32)
        self.a = np.zeros((self.H, self.W), np.float32)
        rs = np.random.RandomState(seed)
        n = rs.standard_normal((self.H, self.W)).astype(np.float32)
        fine = blur(n, 0.8 * SS / 4) * 1.3
        coarse = blur(rs.standard_normal((self.H, self.W)).astype(np.float32), 3.0 * SS / 4) * 4.0
        yy, xx = np.mgrid[0 : self.H, 0 : self.W].astype(np.float32)
        weave = np.sin(xx * (2 * math.pi / (3.2 * SS))) * np.sin(yy * (2 * math.pi / (3.2 * SS)))
        self.noise = fine * 0.026 + coarse * 0.03 + weave * 0.008
        self.yy, self.xx = yy, xx
        self.glow_layers = []

    # ---- masks (design units in, SS-resolution float masks out)
    def _img(self):
        return Image.new("L", (self.W, self.H), 0)

    def _arr(self, im):
        return np.asarray(im, dtype=np.float32) / 255.0

    def ellipse(self, cx, cy, rx, ry, ang=0.0):
        if ang == 0.0:
            im = self._img()
            ImageDraw.Draw(im).ellipse(
                [(cx - rx + self.pad) * SS, (cy - ry + self.pad) * SS, (cx + rx + self.pad) * SS, (cy + ry + self.pad) * SS], fill=255
            )
            return self._arr(im)
        return self.poly(rot_pts(arc_pts(cx, cy, rx, ry, 0, 2 * math.pi, 96), ang, cx, cy))

    def circle(self, cx, cy, r):
        return self.ellipse(cx, cy, r, r)

    def poly(self, pts, round_r=0.0):
        im = self._img()
        ImageDraw.Draw(im).polygon([((x + self.pad) * SS, (y + self.pad) * SS) for x, y in pts], fill=255)
        m = self._arr(im)
        if round_r > 0:
            m = self.rounden(m, round_r)
        return m

    def rounden(self, m, r):
        b = blur(m, r * SS * 0.6)
        return smooth(b, 0.42, 0.58).astype(np.float32)

    def stroke(self, pts, width, closed=False):
        im = self._img()
        d = ImageDraw.Draw(im)
        sp = [((x + self.pad) * SS, (y + self.pad) * SS) for x, y in pts]
        if closed:
            sp = sp + [sp[0]]
        wpx = max(1, int(round(width * SS)))
        d.line(sp, fill=255, width=wpx, joint="curve")
        r = width * SS / 2
        for x, y in (sp[0], sp[-1]):
            d.ellipse([x - r, y - r, x + r, y + r], fill=255)
        return self._arr(im)

    def limb(self, pts, w0, w1=None):
        """A tapered tube along a polyline, round ends: arms, legs, tails, tentacles."""
        if w1 is None:
            w1 = w0
        im = self._img()
        d = ImageDraw.Draw(im)
        pts = [(x + self.pad, y + self.pad) for x, y in pts]
        n = len(pts)
        for i, (x, y) in enumerate(pts):
            t = i / max(1, n - 1)
            r = (w0 + (w1 - w0) * t) / 2 * SS
            d.ellipse([x * SS - r, y * SS - r, x * SS + r, y * SS + r], fill=255)
        # fill between samples densely
        for i in range(n - 1):
            x0, y0 = pts[i]
            x1, y1 = pts[i + 1]
            seg = max(1, int(math.hypot(x1 - x0, y1 - y0) * SS / 3))
            for k in range(seg):
                t = (i + k / seg) / max(1, n - 1)
                r = (w0 + (w1 - w0) * t) / 2 * SS
                x = x0 + (x1 - x0) * k / seg
                y = y0 + (y1 - y0) * k / seg
                d.ellipse([x * SS - r, y * SS - r, x * SS + r, y * SS + r], fill=255)
        return self._arr(im)

    def rrect(self, x0, y0, x1, y1, r):
        im = self._img()
        p = self.pad
        ImageDraw.Draw(im).rounded_rectangle([(x0 + p) * SS, (y0 + p) * SS, (x1 + p) * SS, (y1 + p) * SS], r * SS, fill=255)
        return self._arr(im)

    def rect(self, x0, y0, x1, y1):
        im = self._img()
        p = self.pad
        ImageDraw.Draw(im).rectangle([(x0 + p) * SS, (y0 + p) * SS, (x1 + p) * SS, (y1 + p) * SS], fill=255)
        return self._arr(im)

    def halfplane(self, x0, y0, x1, y1):
        """1 on the left of the directed line (x0,y0)->(x1,y1) (screen coords)."""
        dx, dy = x1 - x0, y1 - y0
        v = (self.xx / SS - self.pad - x0) * dy - (self.yy / SS - self.pad - y0) * dx
        return (v < 0).astype(np.float32)

    # ---- painting
    def _comp(self, rgb, a):
        """Source over, premultiplied rgb."""
        inv = 1 - a
        self.rgb = rgb + self.rgb * inv[..., None]
        self.a = a + self.a * inv

    def _under(self, rgb, a):
        inv = 1 - self.a
        self.rgb = self.rgb + rgb * inv[..., None]
        self.a = self.a + a * inv

    def fill(
        self,
        m,
        c,
        puff=1.0,
        sigma=None,
        noise=1.0,
        shadow=0.22,
        specular=0.08,
        shine=10.0,
        opacity=1.0,
        clip=None,
        grad=None,
        ramp=None,
        emissive=0.0,
        rim=None,
    ):
        """Paints mask m in colour c with pillow shading.

        grad: optional (colour_top, colour_bottom) vertical blend over the mask's bbox.
        ramp: optional metal ramp, list of colours indexed by lighting (gold, chrome).
        rim: optional (colour, strength) back-light along the upper-right edge (moonlit).
        """
        if clip is not None:
            m = m * clip
        ys, xs = np.nonzero(m > 0.002)
        if len(ys) == 0:
            return m
        area = float(m.sum()) / (SS * SS)
        if sigma is None:
            sigma = max(2.0, 0.34 * math.sqrt(area / math.pi))
        sg = sigma * SS
        pad = int(3 * sg) + 4
        y0, y1 = max(0, ys.min() - pad), min(self.H, ys.max() + pad + 1)
        x0, x1 = max(0, xs.min() - pad), min(self.W, xs.max() + pad + 1)
        mm = m[y0:y1, x0:x1]
        h = blur(mm, sg)
        gy, gx = np.gradient(h)
        k = sg * 1.6 * puff
        nx, ny = -gx * k, -gy * k
        nz = np.ones_like(nx)
        ln = np.sqrt(nx * nx + ny * ny + nz * nz)
        nx, ny, nz = nx / ln, ny / ln, nz / ln
        diff = np.clip(nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2], 0, 1)
        hv = np.clip(nx * HALF[0] + ny * HALF[1] + nz * HALF[2], 0, 1)
        specv = hv**shine * specular
        ao = 0.78 + 0.22 * smooth(h, 0.0, 0.5)
        base = np.empty(mm.shape + (3,), np.float32)
        if grad is not None:
            yy = np.arange(y0, y1, dtype=np.float32)[:, None]
            t = np.clip((yy - ys.min()) / max(1, ys.max() - ys.min()), 0, 1)
            ct, cb = col(grad[0]), col(grad[1])
            for i in range(3):
                base[..., i] = ct[i] * (1 - t) + cb[i] * t
        else:
            base[...] = col(c)
        if ramp is not None:
            # metal: lighting picks a colour along the ramp
            t = np.clip(diff * 1.15 - 0.05 + 0.25 * (ny * -0.5), 0, 1) * (len(ramp) - 1)
            i0 = np.clip(np.floor(t).astype(int), 0, len(ramp) - 2)
            f = (t - i0)[..., None]
            rc = np.array([col(r) for r in ramp], np.float32)
            shade_rgb = rc[i0] * (1 - f) + rc[i0 + 1] * f
            out = shade_rgb * ao[..., None] + specv[..., None]
        else:
            shade = (0.40 + 0.78 * diff) * ao
            out = base * shade[..., None] + specv[..., None]
        if rim is not None:
            rc, rs = col(rim[0]), rim[1]
            edge = np.clip(1 - smooth(h, 0.1, 0.55), 0, 1)
            facing = np.clip(nx * 0.7 - ny * 0.5, 0, 1)
            r = (edge * facing * rs)[..., None]
            out = out * (1 - r) + rc * r
        if emissive > 0:
            out = out * (1 - emissive) + base * emissive
        out = out * (1 + self.noise[y0:y1, x0:x1, None] * noise)
        out = np.clip(out, 0, 1)
        # soft contact shadow on what lies beneath
        if shadow > 0:
            sh = blur(mm, max(1.5, sigma * 0.25) * SS)
            dy_, dx_ = int(2.0 * SS), int(1.0 * SS)
            shs = np.zeros_like(sh)
            shs[dy_:, dx_:] = sh[:-dy_, :-dx_]
            f = 1 - shadow * shs
            self.rgb[y0:y1, x0:x1] *= f[..., None]
        a = mm * opacity
        full_rgb = np.zeros((y1 - y0, x1 - x0, 3), np.float32)
        full_rgb[...] = out * a[..., None]
        inv = 1 - a
        self.rgb[y0:y1, x0:x1] = full_rgb + self.rgb[y0:y1, x0:x1] * inv[..., None]
        self.a[y0:y1, x0:x1] = a + self.a[y0:y1, x0:x1] * inv
        return m

    def flat(self, m, c, opacity=1.0, noise=0.3, clip=None):
        if clip is not None:
            m = m * clip
        c = col(c)
        a = m * opacity
        rgb = np.clip(c[None, None, :] * (1 + self.noise[..., None] * noise), 0, 1) * a[..., None]
        self._comp(rgb.astype(np.float32), a)

    def soft(self, m, c, sigma, opacity=1.0, clip=None):
        """Blurred flat paint: blush, glows on the surface, shading patches."""
        b = blur(m, sigma * SS)
        if clip is not None:
            b = b * clip
        self.flat(b, c, opacity, noise=0.0)

    def shade_inside(self, m, amount=0.25, sigma=6):
        """Darkens the canvas near mask m (e.g. a fold or a hollow)."""
        b = blur(m, sigma * SS) * amount
        self.rgb *= (1 - b)[..., None]

    def glow(self, c, sigma=10, strength=0.8, mask=None, base_y=None):
        """Puts a soft glow of colour c behind the whole drawing so far (or mask)."""
        m = self.a if mask is None else mask
        g = np.clip(blur(m, sigma * SS) * strength * 1.6, 0, 1)
        if base_y is not None:
            g = g * np.clip(((base_y + self.pad) * SS - self.yy) / (4 * SS), 0, 1)
        cc = col(c)
        self._under((cc[None, None, :] * g[..., None]).astype(np.float32), g.astype(np.float32))

    def stitches(self, pts, c, width=1.3, dash=4.0, gap=3.0, clip=None, opacity=0.9):
        """Dashed seam along a polyline."""
        im = self._img()
        d = ImageDraw.Draw(im)
        pts = [(x + self.pad, y + self.pad) for x, y in pts]
        segs = []
        for i in range(len(pts) - 1):
            segs.append((pts[i], pts[i + 1]))
        pos = 0.0
        on = True
        left = dash
        wpx = max(1, int(round(width * SS)))
        for (x0, y0), (x1, y1) in segs:
            ln = math.hypot(x1 - x0, y1 - y0)
            t = 0.0
            while t < ln - 1e-9:
                step = min(left, ln - t)
                if on:
                    ax = x0 + (x1 - x0) * t / ln
                    ay = y0 + (y1 - y0) * t / ln
                    bx = x0 + (x1 - x0) * (t + step) / ln
                    by = y0 + (y1 - y0) * (t + step) / ln
                    d.line([(ax * SS, ay * SS), (bx * SS, by * SS)], fill=255, width=wpx)
                    r = width * SS / 2
                    for qx, qy in ((ax, ay), (bx, by)):
                        d.ellipse([qx * SS - r, qy * SS - r, qx * SS + r, qy * SS + r], fill=255)
                t += step
                left -= step
                if left <= 1e-9:
                    on = not on
                    left = dash if on else gap
            pos += ln
        m = self._arr(im)
        if clip is not None:
            m = m * clip
        self.flat(m, c, opacity, noise=0.2)

    def seam_ellipse(self, cx, cy, rx, ry, c, a0=0, a1=2 * math.pi, **kw):
        self.stitches(arc_pts(cx, cy, rx, ry, a0, a1, 64), c, **kw)

    # ---- faces
    def button_eye(self, cx, cy, r, c="#231a2e", hl=True):
        m = self.circle(cx, cy, r)
        self.fill(m, c, puff=1.4, specular=0.5, shine=30, shadow=0.3, noise=0.1)
        if hl:
            self.flat(self.circle(cx - r * 0.32, cy - r * 0.36, r * 0.34), "#ffffff", 0.95, noise=0)
            self.flat(self.circle(cx + r * 0.33, cy + r * 0.3, r * 0.14), "#ffffff", 0.8, noise=0)

    def big_eye(self, cx, cy, r, iris="#3a2a55", white=True):
        """Embroidered eye with a white rim and a coloured iris: aliens, robots."""
        if white:
            self.fill(self.ellipse(cx, cy, r, r * 1.1), "#fbfbff", puff=0.8, shadow=0.2)
        self.fill(self.ellipse(cx, cy + r * 0.12, r * 0.72, r * 0.8), iris, puff=1.0, specular=0.3)
        self.flat(self.circle(cx, cy + r * 0.15, r * 0.4), "#15101c", 1)
        self.flat(self.circle(cx - r * 0.25, cy - r * 0.2, r * 0.25), "#ffffff", 0.95, noise=0)
        self.flat(self.circle(cx + r * 0.22, cy + r * 0.35, r * 0.1), "#ffffff", 0.8, noise=0)

    def sleepy_eye(self, cx, cy, r, c="#2b1d33", width=2.6):
        self.flat(self.stroke(arc_pts(cx, cy - r * 0.35, r, r * 0.75, 0.15 * math.pi, 0.85 * math.pi, 16), width), c)

    def happy_eye(self, cx, cy, r, c="#2b1d33", width=2.8):
        """Upturned arc ^ eye."""
        self.flat(self.stroke(arc_pts(cx, cy + r * 0.45, r, r * 0.8, 1.15 * math.pi, 1.85 * math.pi, 16), width), c)

    def smile(self, cx, cy, w, c="#3a1f2f", width=2.4, depth=0.55, open_mouth=False, tongue=True):
        if open_mouth:
            pts = arc_pts(cx, cy, w / 2, w * depth, 0.0, math.pi, 24)
            m = self.poly([(cx - w / 2, cy)] + pts + [(cx + w / 2, cy)])
            self.fill(m, "#6b2136", puff=0.5, shadow=0.1, noise=0.2)
            if tongue:
                self.flat(self.ellipse(cx, cy + w * depth * 0.7, w * 0.25, w * depth * 0.3) * m, "#ff7d9a", 1)
            self.flat(self.stroke([(cx - w / 2, cy), (cx + w / 2, cy)], width * 0.8), c)
        else:
            self.flat(self.stroke(arc_pts(cx, cy - w * depth * 0.5, w / 2, w * depth, 0.12 * math.pi, 0.88 * math.pi, 20), width), c)

    def blush(self, cx, cy, rx, ry=None, c="#ff7fa8", opacity=0.55):
        ry = ry if ry is not None else rx * 0.6
        self.soft(self.ellipse(cx, cy, rx, ry), c, rx * 0.3, opacity)

    def face(self, cx, cy, s=1.0, eyes="button", eye_dx=None, mouth="smile", blush=True,
             eye_c="#231a2e", mouth_c="#3a1f2f", blush_c="#ff7fa8", iris="#3a2a55"):
        """A standard friendly face centred at (cx, cy): eyes above, smile below."""
        dx = (eye_dx if eye_dx is not None else 17) * s
        er = 6.5 * s
        ey = cy - 4 * s
        for sx in (-1, 1):
            x = cx + sx * dx
            if eyes == "button":
                self.button_eye(x, ey, er, eye_c)
            elif eyes == "big":
                self.big_eye(x, ey, er * 1.5, iris)
            elif eyes == "sleepy":
                self.sleepy_eye(x, ey, er, eye_c, 2.6 * s)
            elif eyes == "happy":
                self.happy_eye(x, ey, er, eye_c, 2.8 * s)
        if blush:
            for sx in (-1, 1):
                self.blush(cx + sx * (dx + 7 * s), cy + 7 * s, 7 * s, 4.2 * s, blush_c)
        if mouth == "smile":
            self.smile(cx, cy + 9 * s, 14 * s, mouth_c, 2.4 * s)
        elif mouth == "open":
            self.smile(cx, cy + 6 * s, 15 * s, mouth_c, 2.2 * s, 0.55, open_mouth=True)
        elif mouth == "small":
            self.smile(cx, cy + 8 * s, 9 * s, mouth_c, 2.2 * s)
        elif mouth == "o":
            self.fill(self.ellipse(cx, cy + 10 * s, 4.5 * s, 5.5 * s), "#6b2136", puff=0.5, shadow=0.1)

    def sparkle(self, cx, cy, r, c="#fffbe0", opacity=1.0):
        pts = star_pts(cx, cy, r, r * 0.28, 4, 0)
        self.flat(self.poly(pts), c, opacity, noise=0)
        self.soft(self.circle(cx, cy, r * 0.5), c, r * 0.3, opacity * 0.6)

    # ---- output
    def finish(self, height=320, outline=(0.09, 0.04, 0.12), outline_w=1.6, outline_a=0.6):
        a = self.a
        rgb = self.rgb
        if outline is not None and outline_w > 0:
            # a soft rim of darkened local colour just outside the silhouette
            grow = np.clip(blur(a, outline_w * SS * 0.55) * 2.6, 0, 1)
            ring = np.clip(grow - a, 0, 1) * outline_a
            ba = blur(a, outline_w * SS) + 1e-4
            near = np.stack([blur(rgb[..., i], outline_w * SS) for i in range(3)], -1) / ba[..., None]
            oc = np.clip(near * 0.18 + np.array(outline, np.float32) * 0.82, 0, 1)
            inv = 1 - a
            rgb = rgb + oc * ring[..., None] * inv[..., None]
            a = a + ring * inv
        ys, xs = np.nonzero(a > 0.01)
        y0, y1 = ys.min(), ys.max() + 1
        x0, x1 = xs.min(), xs.max() + 1
        # bottom: the lowest row whose coverage is meaningful sits on the edge
        a = a[y0:y1, x0:x1]
        rgb = rgb[y0:y1, x0:x1]
        ch, cw = a.shape
        out_h = height
        scale = out_h / ch
        out_w = max(1, int(round(cw * scale)))
        pad = 2
        def rs(ch_arr):
            im = Image.fromarray(ch_arr.astype(np.float32), mode="F")
            return np.asarray(im.resize((out_w, out_h), Image.LANCZOS), np.float32)
        A = np.clip(rs(a), 0, 1)
        C = np.stack([np.clip(rs(rgb[..., i]), 0, None) for i in range(3)], -1)
        C = np.minimum(C, A[..., None])
        # tiny side/top margins so nothing touches the frame except the base
        A2 = np.zeros((out_h + pad, out_w + 2 * pad), np.float32)
        C2 = np.zeros((out_h + pad, out_w + 2 * pad, 3), np.float32)
        A2[pad:, pad:-pad] = A
        C2[pad:, pad:-pad] = C
        A2[A2 < 1.5 / 255] = 0
        # the game centres a picture on the stuffie's floor point: pad the lighter side so the toy
        # itself (half where it stands, half where its mass is) sits in the middle
        solid = np.nonzero(A2.max(axis=1) >= 0.5)[0]
        foot = A2[max(0, solid.max() - 5) : solid.max() + 1]
        fc = np.nonzero(foot.max(axis=0) >= 0.5)[0]
        base_c = (fc.min() + fc.max() + 1) / 2
        mass_c = float((A2.sum(axis=0) * (np.arange(A2.shape[1]) + 0.5)).sum() / A2.sum())
        anchor = 0.5 * base_c + 0.5 * mass_c
        wcur = A2.shape[1]
        extra = int(round(abs(2 * anchor - wcur)))
        if extra > 0.06 * wcur:
            left = extra if anchor < wcur / 2 else 0
            right = 0 if left else extra
            A2 = np.pad(A2, ((0, 0), (left, right)))
            C2 = np.pad(C2, ((0, 0), (left, right), (0, 0)))
        straight = np.where(A2[..., None] > 0, C2 / np.maximum(A2[..., None], 1e-6), 0)
        straight = np.clip(straight, 0, 1)
        # bleed colours outward into transparent pixels
        filled = A2 > 0
        bc = straight * filled[..., None]
        bw = filled.astype(np.float32)
        for s in (1.5, 4, 10):
            wb = blur(bw, s) + 1e-6
            cb = np.stack([blur(bc[..., i], s) for i in range(3)], -1) / wb[..., None]
            take = (~filled) & (wb > 1e-3)
            straight[take] = cb[take]
            filled = filled | take
            bc = straight * filled[..., None]
            bw = filled.astype(np.float32)
        img = np.dstack([straight, A2[..., None]])
        img = np.clip(img * 255 + 0.5, 0, 255).astype(np.uint8)
        return Image.fromarray(img, "RGBA")
