#!/usr/bin/env python3
"""Draws the printer pictures of the main window as SVG files, one per picture name.

Each picture is a label printer of its family's shape with the family's name under it, on a
transparent background, 180 x 130 pixels. Run it again after changing a row below:
    python3 resources/pictures/generate.py
"""
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
W, H = 180, 130

# picture name: (shape, caption, body colour, accent colour)
PICTURES = {
    "ImageCorvin3": ("desktop", "Corvin3", "#d9dde3", "#2f6db5"),
    "ImageCorvin4": ("desktop", "Corvin4", "#cfd5dc", "#1f5aa0"),
    "ImageK8_200": ("industrial", "K8 200dpi", "#e4e6e9", "#c0392b"),
    "ImageK3_2": ("industrial", "K3-2", "#e8eaed", "#2e86c1"),
    "ImageK3": ("industrial", "K3", "#e8eaed", "#1f618d"),
    "ImageK4": ("industrial", "K4", "#e1e4e8", "#117a65"),
    "ImageK6": ("industrial", "K6", "#dde0e4", "#b9770e"),
    "ImageK8": ("industrial", "K8 300dpi", "#d8dbe0", "#922b21"),
    "ImageR4": ("rugged", "R4", "#5d6670", "#f1c40f"),
    "ImageOstrelK": ("engine", "Ostrel K", "#c8ced6", "#7d3c98"),
    "ImageK2plus": ("industrial", "K2+", "#f0f1f3", "#2874a6"),
    "ImageK4plus": ("industrial", "K4+", "#eceef0", "#1e8449"),
    "ImageK6plus": ("industrial", "K6+", "#e6e8eb", "#ca6f1e"),
    "ImageK8plus": ("industrial", "K8+", "#e0e3e6", "#a93226"),
    "ImageOstrelplus": ("engine", "Ostrel+", "#d0d5dc", "#6c3483"),
    "ImageOstrelC": ("engine", "Ostrel C6", "#c3cad2", "#884ea0"),
    "ImageVinta4": ("rounded", "Vinta 4", "#eef0f2", "#16a085"),
    "ImageZEB": ("engine", "ZEB", "#b9c1ca", "#d35400"),
    "ImageFEN": ("industrial", "FEN", "#dfe2e5", "#2c3e50"),
    "ImageGRAU4": ("industrial", "GRAU4", "#a9b0b8", "#34495e"),
    "ImageIDRA": ("mobile", "IDRA", "#3d4650", "#27ae60"),
    "ImagePelvo": ("desktop", "PELVO", "#e5e8ec", "#e67e22"),
    "ImageVinta4S": ("rounded", "VINTA 4S", "#e9ecef", "#138d75"),
    "ImageIDRA2": ("mobile", "IDRA2", "#47505a", "#2ecc71"),
    "ImageMERV": ("applicator", "MERV", "#c9cfd6", "#8e44ad"),
    "ImageOstrelQ": ("engine", "OSTREL Q", "#bcc4cc", "#5b2c6f"),
    "ImageZEBQ": ("engine", "ZEB Q", "#aeb7c1", "#ba4a00"),
    "ImageDULMA2": ("desktop", "DULMA 2", "#f2f3f5", "#c0392b"),
}


def label_strip(x, y, w):
    """A label coming out of the printer, with a few printed bars."""
    bars = "".join(
        f'<rect x="{x + 6 + i * 5}" y="{y + 4}" width="{2 if i % 2 else 3}" height="10" fill="#333"/>'
        for i in range(max(1, (w - 12) // 5)))
    return (f'<rect x="{x}" y="{y}" width="{w}" height="18" rx="1" fill="#ffffff" stroke="#888" '
            f'stroke-width="0.8"/>{bars}')


def desktop(body, accent):
    return (f'<path d="M30 40 Q30 28 44 28 L136 28 Q150 28 150 40 L150 92 L30 92 Z" fill="{body}" '
            f'stroke="#5a6270" stroke-width="1.5"/>'
            f'<path d="M30 52 L150 52" stroke="#8a929e" stroke-width="1"/>'
            f'<rect x="112" y="60" width="26" height="8" rx="2" fill="{accent}"/>'
            f'<circle cx="46" cy="66" r="4" fill="{accent}"/>' + label_strip(56, 92, 68))


def rounded(body, accent):
    return (f'<path d="M28 92 L28 54 Q28 24 90 24 Q152 24 152 54 L152 92 Z" fill="{body}" '
            f'stroke="#5a6270" stroke-width="1.5"/>'
            f'<path d="M40 50 Q90 36 140 50" fill="none" stroke="{accent}" stroke-width="4"/>'
            f'<rect x="70" y="62" width="40" height="12" rx="3" fill="#2d3640"/>'
            f'<rect x="73" y="65" width="34" height="6" fill="#9fd4ff"/>' + label_strip(60, 92, 60))


def industrial(body, accent):
    return (f'<rect x="26" y="14" width="128" height="80" rx="3" fill="{body}" stroke="#4d5560" '
            f'stroke-width="1.5"/>'
            f'<rect x="34" y="22" width="70" height="62" rx="2" fill="#cfe3f2" stroke="#7f8c99" '
            f'stroke-width="1" opacity="0.9"/>'
            f'<circle cx="69" cy="53" r="18" fill="#f7f7f7" stroke="#9aa3ad"/>'
            f'<circle cx="69" cy="53" r="6" fill="#9aa3ad"/>'
            f'<rect x="112" y="24" width="34" height="20" rx="2" fill="#2d3640"/>'
            f'<rect x="115" y="27" width="28" height="14" fill="#9fd4ff"/>'
            f'<rect x="112" y="50" width="34" height="6" rx="2" fill="{accent}"/>'
            f'<circle cx="118" cy="66" r="3" fill="#555"/><circle cx="129" cy="66" r="3" fill="#555"/>'
            f'<circle cx="140" cy="66" r="3" fill="#555"/>' + label_strip(104, 94, 50))


def rugged(body, accent):
    return (f'<rect x="30" y="22" width="120" height="70" rx="10" fill="{body}" stroke="#222" '
            f'stroke-width="2"/>'
            f'<rect x="24" y="30" width="10" height="54" rx="3" fill="{accent}"/>'
            f'<rect x="146" y="30" width="10" height="54" rx="3" fill="{accent}"/>'
            f'<rect x="52" y="34" width="44" height="16" rx="2" fill="#1c2228"/>'
            f'<rect x="55" y="37" width="38" height="10" fill="#b5e48c"/>'
            f'<circle cx="116" cy="42" r="6" fill="{accent}" stroke="#222"/>' + label_strip(62, 92, 56))


def engine(body, accent):
    return (f'<rect x="18" y="34" width="144" height="54" rx="2" fill="{body}" stroke="#4d5560" '
            f'stroke-width="1.5"/>'
            f'<rect x="18" y="34" width="144" height="10" fill="{accent}"/>'
            f'<circle cx="48" cy="66" r="14" fill="#f7f7f7" stroke="#9aa3ad"/>'
            f'<circle cx="48" cy="66" r="5" fill="#9aa3ad"/>'
            f'<rect x="96" y="52" width="52" height="26" rx="2" fill="#2d3640"/>'
            f'<rect x="99" y="55" width="46" height="12" fill="#9fd4ff"/>'
            f'<circle cx="108" cy="72" r="2.5" fill="#ddd"/><circle cx="122" cy="72" r="2.5" fill="#ddd"/>'
            + label_strip(72, 88, 44))


def mobile(body, accent):
    return (f'<rect x="58" y="14" width="64" height="82" rx="12" fill="{body}" stroke="#1c2228" '
            f'stroke-width="1.5"/>'
            f'<rect x="66" y="24" width="48" height="26" rx="3" fill="#1c2228"/>'
            f'<rect x="69" y="27" width="42" height="20" fill="#9fd4ff"/>'
            f'<circle cx="78" cy="64" r="4" fill="{accent}"/><circle cx="102" cy="64" r="4" fill="#ddd"/>'
            f'<rect x="70" y="76" width="40" height="6" rx="3" fill="{accent}"/>'
            f'<rect x="116" y="40" width="10" height="26" rx="3" fill="#2a3038"/>'
            + label_strip(66, 96, 48))


def applicator(body, accent):
    return (f'<rect x="22" y="16" width="96" height="64" rx="3" fill="{body}" stroke="#4d5560" '
            f'stroke-width="1.5"/>'
            f'<rect x="30" y="24" width="40" height="22" rx="2" fill="#2d3640"/>'
            f'<rect x="33" y="27" width="34" height="16" fill="#9fd4ff"/>'
            f'<rect x="118" y="40" width="36" height="8" fill="#7f8c99"/>'
            f'<rect x="146" y="48" width="8" height="34" fill="#7f8c99"/>'
            f'<rect x="136" y="82" width="28" height="8" rx="2" fill="{accent}"/>'
            f'<circle cx="94" cy="48" r="12" fill="#f7f7f7" stroke="#9aa3ad"/>' + label_strip(40, 80, 56))


SHAPES = {"desktop": desktop, "rounded": rounded, "industrial": industrial, "rugged": rugged,
          "engine": engine, "mobile": mobile, "applicator": applicator}


def svg(shape, caption, body, accent):
    drawing = SHAPES[shape](body, accent)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" '
            f'viewBox="0 0 {W} {H}">\n'
            f'  <ellipse cx="90" cy="114" rx="70" ry="3" fill="#000" opacity="0.12"/>\n'
            f'  {drawing}\n'
            f'  <text x="90" y="127" text-anchor="middle" font-family="DejaVu Sans, Arial, sans-serif" '
            f'font-size="12" font-weight="bold" fill="#30363d">{caption}</text>\n'
            f'</svg>\n')


def main():
    for name, row in PICTURES.items():
        (HERE / f"{name}.svg").write_text(svg(*row))


if __name__ == "__main__":
    main()
