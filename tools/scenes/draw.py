"""Small drawing kit shared by the scene generators.

Shapes are drawn with PIL at a supersampled scale and reduced at the end, so
edges come out smooth. Colours are (r, g, b[, a]) tuples with components 0..1,
like the game's own colours.
"""
import math
import random

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

W, H = 1280, 720


def rgba(c, a=None):
    """A 0..1 colour as an 8-bit RGBA tuple."""
    if len(c) == 3:
        c = (c[0], c[1], c[2], 1.0 if a is None else a)
    elif a is not None:
        c = (c[0], c[1], c[2], c[3] * a)
    return tuple(max(0, min(255, int(round(v * 255)))) for v in c)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(min(len(a), len(b))))


def dark(c, f):
    return tuple(v * (1 - f) for v in c[:3]) + tuple(c[3:])


def light(c, f):
    return tuple(v + (1 - v) * f for v in c[:3]) + tuple(c[3:])


class Pic:
    """An RGBA layer in view units, drawn at `ss` times the size."""

    def __init__(self, w=W, h=H, ss=2, fill=(0, 0, 0, 0)):
        self.w, self.h, self.ss = w, h, ss
        opaque = len(fill) == 3 or fill[3] >= 1
        # An opaque canvas is RGB and blends translucent inks itself; a
        # transparent layer is RGBA and blends them through a scratch layer.
        self.mode = "RGB" if opaque else "RGBA"
        self.img = Image.new(self.mode, (w * ss, h * ss), rgba(fill)[: len(self.mode)])
        self.d = ImageDraw.Draw(self.img, "RGBA")

    def _ink(self, fill, outline=None):
        """The draw object for these inks: the canvas itself, or a scratch layer for
        translucent ink on a transparent layer (composited by _done)."""
        if self.mode == "RGB":
            return self.d
        for c in (fill, outline):
            if c is not None and len(c) == 4 and c[3] < 1:
                self._scratch = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
                return ImageDraw.Draw(self._scratch)
        return self.d

    def _done(self):
        sc = getattr(self, "_scratch", None)
        if sc is not None:
            self.img.alpha_composite(sc)
            self._scratch = None

    def comp(self, img, x=0, y=0):
        """Composites an RGBA image of this layer's pixel size (or smaller) at pixel offset (x, y)."""
        if self.mode == "RGB":
            self.img.paste(img, (x, y), img)
        else:
            self.img.alpha_composite(img, (x, y))

    def _p(self, pts):
        s = self.ss
        return [(x * s, y * s) for x, y in pts]

    def poly(self, pts, fill, outline=None, width=1):
        if fill is not None:
            d = self._ink(fill)
            d.polygon(self._p(pts), fill=rgba(fill))
            self._done()
        if outline is not None:
            self.line(list(pts) + [pts[0]], outline, width)

    def rect(self, x0, y0, x1, y1, fill):
        s = self.ss
        d = self._ink(fill)
        d.rectangle([x0 * s, y0 * s, x1 * s - 1, y1 * s - 1], fill=rgba(fill))
        self._done()

    def rrect(self, x0, y0, x1, y1, r, fill, outline=None, width=1):
        s = self.ss
        d = self._ink(fill, outline)
        d.rounded_rectangle(
            [x0 * s, y0 * s, x1 * s, y1 * s],
            radius=r * s,
            fill=rgba(fill) if fill is not None else None,
            outline=rgba(outline) if outline is not None else None,
            width=max(1, int(width * s)),
        )
        self._done()

    def ellipse(self, cx, cy, rx, ry, fill, outline=None, width=1):
        s = self.ss
        d = self._ink(fill, outline)
        d.ellipse(
            [(cx - rx) * s, (cy - ry) * s, (cx + rx) * s, (cy + ry) * s],
            fill=rgba(fill) if fill is not None else None,
            outline=rgba(outline) if outline is not None else None,
            width=max(1, int(width * s)),
        )
        self._done()

    def circle(self, cx, cy, r, fill, outline=None, width=1):
        self.ellipse(cx, cy, r, r, fill, outline, width)

    def line(self, pts, fill, width=1):
        s = self.ss
        d = self._ink(fill)
        d.line(self._p(pts), fill=rgba(fill), width=max(1, int(round(width * s))), joint="curve")
        r = width * s / 2
        if r >= 2:
            for x, y in (pts[0], pts[-1]):
                d.ellipse([x * s - r, y * s - r, x * s + r, y * s + r], fill=rgba(fill))
        self._done()

    def arc(self, cx, cy, r, a0, a1, fill, width=1, n=40):
        pts = [(cx + r * math.cos(a0 + (a1 - a0) * i / n), cy + r * math.sin(a0 + (a1 - a0) * i / n)) for i in range(n + 1)]
        self.line(pts, fill, width)

    def star(self, cx, cy, r, fill, points=5, inner=0.45, rot=-math.pi / 2):
        pts = []
        for i in range(points * 2):
            rr = r if i % 2 == 0 else r * inner
            a = rot + math.pi * i / points
            pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
        self.poly(pts, fill)

    def heart(self, cx, cy, r, fill):
        pts = []
        for i in range(60):
            t = 2 * math.pi * i / 60
            x = 16 * math.sin(t) ** 3
            y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))
            pts.append((cx + x * r / 16, cy + y * r / 16))
        self.poly(pts, fill)

    def paste(self, img, x, y):
        """Composites a view-size-agnostic PIL RGBA image at view point (x, y), scaled by ss."""
        s = self.ss
        if s != 1:
            img = img.resize((img.width * s, img.height * s), Image.LANCZOS)
        self.comp(img, int(x * s), int(y * s))

    def sprite(self, img, x, y, h, alpha=1.0):
        """Composites sprite `img` standing with its bottom centre on view point (x, y), `h` units tall."""
        s = self.ss
        hh = max(1, int(round(h * s)))
        ww = max(1, int(round(img.width * hh / img.height)))
        im = img.resize((ww, hh), Image.LANCZOS)
        if alpha < 1:
            a = np.asarray(im).copy()
            a[..., 3] = (a[..., 3] * alpha).astype(np.uint8)
            im = Image.fromarray(a)
        x0, y0 = int(round(x * s - ww / 2)), int(round(y * s - hh))
        # clip to the canvas
        cx0, cy0 = max(0, -x0), max(0, -y0)
        cx1, cy1 = min(ww, self.img.width - x0), min(hh, self.img.height - y0)
        if cx1 <= cx0 or cy1 <= cy0:
            return
        self.comp(im.crop((cx0, cy0, cx1, cy1)), x0 + cx0, y0 + cy0)

    def affine(self, img, pivot_view, pivot_img, scale, ang):
        """Draws `img` scaled by `scale` and turned by `ang` (clockwise on screen) so that its
        pixel `pivot_img` lands on view point `pivot_view`."""
        s = self.ss
        c, sn = math.cos(ang), math.sin(ang)
        px, py = pivot_view[0] * s, pivot_view[1] * s
        k = scale * s
        data = (c / k, sn / k, -(c * px + sn * py) / k + pivot_img[0],
                -sn / k, c / k, (sn * px - c * py) / k + pivot_img[1])
        layer = img.transform(self.img.size, Image.AFFINE, data, Image.BICUBIC)
        self.comp(layer)

    def blurred(self, radius):
        return self.img.filter(ImageFilter.GaussianBlur(radius * self.ss))

    def out(self):
        img = self.img.convert("RGBA")
        if self.ss == 1:
            return img
        return img.resize((self.w, self.h), Image.LANCZOS)


def layer_out(img, w=W, h=H):
    return img.resize((w, h), Image.LANCZOS) if img.size != (w, h) else img


def glow_of(pic, radius, strength=1.0):
    """The blurred copy of a layer, reduced to view size, as an additive glow."""
    g = layer_out(pic.blurred(radius), pic.w, pic.h)
    if strength != 1.0:
        a = np.asarray(g).astype(np.float32)
        a[..., 3] = np.clip(a[..., 3] * strength, 0, 255)
        g = Image.fromarray(a.astype(np.uint8))
    return g


def to_f(img):
    return np.asarray(img.convert("RGBA")).astype(np.float32) / 255.0


def from_f(a):
    return Image.fromarray((np.clip(a, 0, 1) * 255 + 0.5).astype(np.uint8))


def over(base, top):
    """Alpha-composites RGBA float array `top` onto RGB(A) float array `base`."""
    a = top[..., 3:4]
    out = base.copy()
    out[..., :3] = base[..., :3] * (1 - a) + top[..., :3] * a
    return out


def add(base, top, k=1.0):
    """Adds RGBA float array `top` (premultiplied by its alpha) to `base`: light."""
    out = base.copy()
    out[..., :3] = base[..., :3] + top[..., :3] * top[..., 3:4] * k
    return out


def screen_add(base, top, k=1.0):
    """Screen blend of `top` (weighted by its alpha) over `base`: light that never clips hard."""
    out = base.copy()
    t = top[..., :3] * top[..., 3:4] * k
    out[..., :3] = 1 - (1 - base[..., :3]) * (1 - np.clip(t, 0, 1))
    return out


def vgrad(w, h, stops):
    """Vertical gradient, stops = [(t, colour), ...] with t 0..1, as float RGBA."""
    ys = np.linspace(0, 1, h)
    out = np.zeros((h, w, 4), np.float32)
    ts = [s[0] for s in stops]
    for ch in range(3):
        col = np.interp(ys, ts, [s[1][ch] for s in stops])
        out[..., ch] = col[:, None]
    out[..., 3] = 1
    return out


def radial(w, h, cx, cy, rx, ry, col, a0=1.0, power=2.0):
    """A soft radial light blob as float RGBA (alpha falls to 0 at the radii)."""
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    d = np.sqrt(((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2)
    a = np.clip(1 - d, 0, 1) ** power * a0
    out = np.zeros((h, w, 4), np.float32)
    out[..., 0], out[..., 1], out[..., 2] = col[0], col[1], col[2]
    out[..., 3] = a
    return out


def vignette(a, strength=0.55, cx=0.5, cy=0.5, power=2.2):
    h, w = a.shape[:2]
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    d = np.sqrt(((x / w - cx) * 1.7) ** 2 + ((y / h - cy) * 1.7) ** 2) / 1.2
    m = 1 - strength * np.clip(d, 0, 1) ** power
    out = a.copy()
    out[..., :3] *= m[..., None]
    return out


def noise(h, w, seed, scale=1.0):
    rng = np.random.default_rng(seed)
    return (rng.standard_normal((h, w)).astype(np.float32)) * scale


def homography(src, dst):
    """Coefficients for PIL's PERSPECTIVE transform mapping output points dst to input points src."""
    A, b = [], []
    for (x, y), (u, v) in zip(dst, src):
        A.append([x, y, 1, 0, 0, 0, -u * x, -u * y])
        A.append([0, 0, 0, x, y, 1, -v * x, -v * y])
        b.extend([u, v])
    return np.linalg.solve(np.array(A, float), np.array(b, float)).tolist()


def warp_into(img, quad, size=(W, H), ss=2):
    """Maps the whole of `img` onto the view quad (tl, tr, br, bl), returning a view-size RGBA image."""
    sw, sh = img.size
    src = [(0, 0), (sw, 0), (sw, sh), (0, sh)]
    dst = [(x * ss, y * ss) for x, y in quad]
    big = img.transform((size[0] * ss, size[1] * ss), Image.PERSPECTIVE, homography(src, dst), Image.BICUBIC)
    mask = Image.new("L", big.size, 0)
    ImageDraw.Draw(mask).polygon(dst, fill=255)
    a = np.minimum(np.asarray(big)[..., 3], np.asarray(mask))
    arr = np.asarray(big).copy()
    arr[..., 3] = a
    return Image.fromarray(arr).resize(size, Image.LANCZOS)


def save_jpeg(img, path, max_bytes=300_000, q=95):
    import io

    img = img.convert("RGB")
    while True:
        buf = io.BytesIO()
        img.save(buf, "JPEG", quality=q, optimize=True, progressive=True, subsampling="4:2:0")
        if buf.tell() <= max_bytes or q <= 50:
            break
        q -= 4
    with open(path, "wb") as f:
        f.write(buf.getvalue())
    return buf.tell(), q


def rand(seed):
    return random.Random(seed)
