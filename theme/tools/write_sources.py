#!/usr/bin/env python3
"""Writes the repetitive SVG sources of the default theme: clock digits, clock hands and face,
weather icons and the glossy button strips.

The SVG files it writes are the sources; they are committed and may be edited by hand. This
script only fills in files that do not exist yet, so hand edits survive a rerun; pass --force
to rewrite every file it knows (losing those edits), or name families to limit it:

    tools/write_sources.py [--force] [clock bgclock aclock weather buttons]
"""

import math
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "svg", "gfx")


def svg(width, height, body, defs=""):
    head = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d">\n' % (width, height, width, height))
    if defs:
        head += "  <defs>\n%s  </defs>\n" % defs
    return head + body + "</svg>\n"


# ---------------------------------------------------------------------------------------------
# Clock digits: thin rounded strokes in a 40 x 64 cell, glyphs between y 8 and 56.

DIGITS = {
    "0": "M20,8 C27.5,8 33,13.5 33,22 V42 C33,50.5 27.5,56 20,56 C12.5,56 7,50.5 7,42 V22 "
         "C7,13.5 12.5,8 20,8 Z",
    "1": "M13,14.5 L22,8 V56",
    "2": "M8,19 C8,12.5 13,8 20,8 C27,8 32,12.5 32,19 C32,26.5 26.5,31 19.5,38 L8,55.5 H33",
    "3": "M8.5,12.5 C11,9.5 15,8 20,8 C27,8 31.5,12.5 31.5,19 C31.5,26 26.5,30.5 18,30.5 "
         "C27.5,30.5 33,36 33,43.5 C33,51 27.5,56 20,56 C14,56 10,54 7.5,50.5",
    "4": "M27,56 V8 L7,41.5 H34",
    "5": "M31.5,8 H11.5 L9.5,30 C12.5,27.8 16,27 20,27 C28,27 33,33 33,41.5 C33,50 27.5,56 20,56 "
         "C14,56 10,54 7.5,50.5",
    "6": "M30.5,11.5 C27.5,9.2 24,8 20,8 C12,8 7,16 7,29 V42 C7,50.5 12.5,56 20,56 "
         "C27.5,56 33,50.5 33,42.5 C33,34.5 27.5,29.5 20,29.5 C13.5,29.5 8.5,33.5 7,39",
    "7": "M7,8 H33 L15.5,56",
    "8": "M20,30.5 C13.5,30.5 9,26 9,19.2 C9,12.5 13.8,8 20,8 C26.2,8 31,12.5 31,19.2 "
         "C31,26 26.5,30.5 20,30.5 C12.5,30.5 7,35.5 7,43.2 C7,51 12.5,56 20,56 "
         "C27.5,56 33,51 33,43.2 C33,35.5 27.5,30.5 20,30.5 Z",
    "9": "M9.5,52.5 C12.5,54.8 16,56 20,56 C28,56 33,48 33,35 V22 C33,13.5 27.5,8 20,8 "
         "C12.5,8 7,13.5 7,21.5 C7,29.5 12.5,34.5 20,34.5 C26.5,34.5 31.5,30.5 33,25",
}

LETTERS = {  # 32 x 64 cells, capitals of the time marker sitting on the digits' baseline
    "A": "M5,56 L16,31 L27,56 M9.4,46.5 H22.6",
    "P": "M8,56 V31.5 H17.5 C22.5,31.5 26,34.8 26,39.5 C26,44.2 22.5,47.5 17.5,47.5 H8",
    "M": "M4.5,56 V31.5 L16,49 L27.5,31.5 V56",
}

SOFT_EDGE = """    <filter id="soft" x="-40%" y="-20%" width="180%" height="140%">
      <feGaussianBlur in="SourceAlpha" stdDeviation="1.7"/>
      <feComponentTransfer><feFuncA type="linear" slope="0.85"/></feComponentTransfer>
      <feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge>
    </filter>
    <linearGradient id="face" gradientUnits="userSpaceOnUse" x1="0" y1="8" x2="0" y2="56">
      <stop offset="0" stop-color="#ffffff"/>
      <stop offset="1" stop-color="#e2e7ee"/>
    </linearGradient>
"""


def glyph(width, path, stroke_width):
    body = ('  <path d="%s" fill="none" stroke="url(#face)" stroke-width="%s" '
            'stroke-linecap="round" stroke-linejoin="round" filter="url(#soft)"/>\n'
            % (path, stroke_width))
    return svg(width, 64, body, SOFT_EDGE)


def colon(stroke_width):
    r = stroke_width * 0.62
    body = ('  <g fill="url(#face)" filter="url(#soft)">\n'
            '    <circle cx="8" cy="25" r="%.2f"/>\n    <circle cx="8" cy="45" r="%.2f"/>\n'
            '  </g>\n' % (r, r))
    return svg(16, 64, body, SOFT_EDGE)


def blank(width):
    return svg(width, 64, "  <!-- Intentionally empty: a blank character cell. -->\n")


def clock_files():
    files = {}
    for d, path in DIGITS.items():
        files["clock/%s.svg" % d] = glyph(40, path, 4.2)
    for letter, path in LETTERS.items():
        files["clock/%s.svg" % letter] = glyph(32, path, 3.6)
    files["clock/C.svg"] = colon(4.2)
    files["clock/S.svg"] = blank(16)
    files["clock/B.svg"] = blank(40)
    return files


def am_pm(text):
    body = ('  <text x="12" y="11" font-family="DejaVu Sans" font-weight="bold" font-size="10.5" '
            'text-anchor="middle" fill="#ffffff" filter="url(#soft)">%s</text>\n' % text)
    return svg(24, 14, body, SOFT_EDGE.replace('stdDeviation="1.7"', 'stdDeviation="0.8"'))


def bgclock_files():
    files = {}
    for d, path in DIGITS.items():
        files["bgclock/%s.svg" % d] = glyph(40, path, 5.6)
    files["bgclock/C.svg"] = colon(5.6)
    files["bgclock/D.svg"] = colon(5.6)
    files["bgclock/S.svg"] = blank(16)
    files["bgclock/B.svg"] = blank(40)
    files["bgclock/a.svg"] = am_pm("AM")
    files["bgclock/p.svg"] = am_pm("PM")
    files["bgclock/bg.svg"] = svg(220, 80, """  <rect x="1.5" y="1.5" width="217" height="77" rx="12" fill="url(#glass)" stroke="#8a93a0" stroke-opacity="0.7"/>
  <rect x="2.5" y="2.5" width="215" height="75" rx="11" fill="none" stroke="#000000" stroke-opacity="0.6"/>
  <path d="M3,40 V14 Q3,3 14,3 H206 Q217,3 217,14 V40 Z" fill="url(#gloss)"/>
  <line x1="12" y1="40.5" x2="208" y2="40.5" stroke="#000000" stroke-opacity="0.35"/>
""", """    <linearGradient id="glass" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#2b313a" stop-opacity="0.88"/>
      <stop offset="1" stop-color="#07080a" stop-opacity="0.92"/>
    </linearGradient>
    <linearGradient id="gloss" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#ffffff" stop-opacity="0.22"/>
      <stop offset="1" stop-color="#ffffff" stop-opacity="0.04"/>
    </linearGradient>
""")
    return files


# ---------------------------------------------------------------------------------------------
# Analog clock: face and hands in a 120 x 120 square, pivot at (60, 60). Hand image n shows
# position n of the first quarter, n x 6 degrees clockwise from twelve.

HAND_DEFS = """    <filter id="shadow" x="-20%" y="-20%" width="140%" height="140%">
      <feGaussianBlur in="SourceAlpha" stdDeviation="1.2"/>
      <feOffset dx="0.8" dy="1.2"/>
      <feComponentTransfer><feFuncA type="linear" slope="0.6"/></feComponentTransfer>
      <feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge>
    </filter>
"""

HANDS = {
    "ch": '    <path d="M56.8,69 L58.4,31 Q60,27.5 61.6,31 L63.2,69 Z" fill="#ffffff" '
          'stroke="#9aa3ae" stroke-width="0.8" stroke-linejoin="round"/>\n'
          '    <circle cx="60" cy="60" r="4.5" fill="#f2f4f7" stroke="#8a939e" stroke-width="0.8"/>\n',
    "cm": '    <path d="M57.8,71 L59.1,15.5 Q60,13 60.9,15.5 L62.2,71 Z" fill="#ffffff" '
          'stroke="#9aa3ae" stroke-width="0.7" stroke-linejoin="round"/>\n'
          '    <circle cx="60" cy="60" r="3.6" fill="#f2f4f7" stroke="#8a939e" stroke-width="0.7"/>\n',
    "cs": '    <line x1="60" y1="74" x2="60" y2="11" stroke="#e23b2e" stroke-width="1.3" '
          'stroke-linecap="round"/>\n'
          '    <circle cx="60" cy="60" r="2.6" fill="#e23b2e"/>\n'
          '    <circle cx="60" cy="60" r="1" fill="#ffffff"/>\n',
}


def hand(kind, position):
    body = ('  <g filter="url(#shadow)">\n  <g transform="rotate(%d 60 60)">\n%s  </g>\n  </g>\n'
            % (position * 6, HANDS[kind]))
    return svg(120, 120, body, HAND_DEFS)


def face():
    ticks = []
    for i in range(60):
        angle = math.radians(i * 6)
        if i % 5 == 0:
            r0, r1, w, o = 48.5, 55, 2.4, 1
        else:
            r0, r1, w, o = 52.5, 55, 0.9, 0.55
        x0, y0 = 60 + r0 * math.sin(angle), 60 - r0 * math.cos(angle)
        x1, y1 = 60 + r1 * math.sin(angle), 60 - r1 * math.cos(angle)
        ticks.append('    <line x1="%.2f" y1="%.2f" x2="%.2f" y2="%.2f" stroke-width="%s" '
                     'stroke-opacity="%s"/>' % (x0, y0, x1, y1, w, o))
    body = """  <circle cx="60" cy="60" r="58.5" fill="url(#rim)"/>
  <circle cx="60" cy="60" r="56.5" fill="url(#dial)"/>
  <g stroke="#ffffff" stroke-linecap="round">
%s
  </g>
  <ellipse cx="60" cy="34" rx="44" ry="26" fill="url(#gloss)"/>
""" % "\n".join(ticks)
    defs = """    <linearGradient id="rim" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#e9edf2"/>
      <stop offset="0.5" stop-color="#7d8590"/>
      <stop offset="1" stop-color="#c9ced6"/>
    </linearGradient>
    <radialGradient id="dial" cx="0.5" cy="0.42" r="0.6">
      <stop offset="0" stop-color="#303741" stop-opacity="0.92"/>
      <stop offset="1" stop-color="#07090c" stop-opacity="0.95"/>
    </radialGradient>
    <linearGradient id="gloss" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#ffffff" stop-opacity="0.18"/>
      <stop offset="1" stop-color="#ffffff" stop-opacity="0"/>
    </linearGradient>
"""
    return svg(120, 120, body, defs)


def mark(text):
    body = ('  <text x="12" y="9.5" font-family="DejaVu Sans" font-weight="bold" font-size="8.5" '
            'text-anchor="middle" fill="#ffffff" fill-opacity="0.85">%s</text>\n' % text)
    return svg(24, 12, body)


def aclock_files():
    files = {"aclock/cc.svg": face(), "aclock/ca.svg": mark("AM"), "aclock/cp.svg": mark("PM")}
    for kind in HANDS:
        for n in range(15):
            files["aclock/%s%d.svg" % (kind, n)] = hand(kind, n)
    return files


# ---------------------------------------------------------------------------------------------
# Weather: icons composed in a 40 x 40 design cell from a few parts.

CLOUD = ("M7,20 H25 C28.9,20 32,17.3 32,13.8 C32,10.4 29.3,7.7 26,7.6 C25,3.4 21.4,0.5 17,0.5 "
         "C12.4,0.5 8.7,3.8 8,8.2 C4.4,8.6 1.5,11.3 1.5,14.4 C1.5,17.6 4,20 7,20 Z")

WEATHER_DEFS = """    <radialGradient id="sun" cx="0.42" cy="0.38" r="0.65">
      <stop offset="0" stop-color="#fff8b0"/>
      <stop offset="0.55" stop-color="#ffc928"/>
      <stop offset="1" stop-color="#f39200"/>
    </radialGradient>
    <linearGradient id="cloud" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#ffffff"/>
      <stop offset="1" stop-color="#cfd6df"/>
    </linearGradient>
    <linearGradient id="dark" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#a5aeb9"/>
      <stop offset="1" stop-color="#5d6672"/>
    </linearGradient>
    <linearGradient id="moon" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#fffbe2"/>
      <stop offset="1" stop-color="#e4d27e"/>
    </linearGradient>
    <filter id="drop" x="-20%" y="-20%" width="140%" height="140%">
      <feGaussianBlur in="SourceAlpha" stdDeviation="0.9"/>
      <feOffset dx="0.5" dy="0.9"/>
      <feComponentTransfer><feFuncA type="linear" slope="0.5"/></feComponentTransfer>
      <feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge>
    </filter>
"""


def sun(cx, cy, r, hot=False):
    rays = []
    for i in range(8):
        a = math.radians(i * 45 + 22.5)
        rays.append('<line x1="%.2f" y1="%.2f" x2="%.2f" y2="%.2f"/>' % (
            cx + (r + 2.2) * math.cos(a), cy + (r + 2.2) * math.sin(a),
            cx + (r + 5.5) * math.cos(a), cy + (r + 5.5) * math.sin(a)))
    colour = "#ff6a1a" if hot else "#ffb300"
    return ('<g stroke="%s" stroke-width="2" stroke-linecap="round">%s</g>'
            '<circle cx="%s" cy="%s" r="%s" fill="url(#sun)" stroke="#e08600" stroke-width="0.7"/>'
            % (colour, "".join(rays), cx, cy, r))


def moon(cx, cy, r):
    # A crescent: the disc less a disc shifted up and to the right.
    d = r * 0.62
    return ('<path d="M%.2f,%.2f A%.2f,%.2f 0 1 0 %.2f,%.2f A%.2f,%.2f 0 0 1 %.2f,%.2f Z" '
            'fill="url(#moon)" stroke="#bfa84a" stroke-width="0.6"/>'
            % (cx + r * 0.35, cy - r * 0.94, r, r, cx + r * 0.94, cy + r * 0.35,
               r - d * 0.35, r - d * 0.35, cx + r * 0.35, cy - r * 0.94))


def cloud(x, y, scale, dark=False):
    return ('<path transform="translate(%s %s) scale(%s)" d="%s" fill="url(#%s)" '
            'stroke="%s" stroke-width="%.2f"/>'
            % (x, y, scale, CLOUD, "dark" if dark else "cloud",
               "#48505a" if dark else "#8f99a6", 0.8 / scale))


def rain(count, icy=False, heavy=False):
    colour = "#aee9ff" if icy else "#3d9bff"
    xs = {2: [15, 24], 3: [12, 20, 28], 4: [10, 17, 24, 31], 5: [9, 15, 21, 27, 33]}[count]
    lines = []
    for i, x in enumerate(xs):
        y = 28 + (i % 2) * 2.5
        lines.append('<line x1="%s" y1="%s" x2="%s" y2="%s"/>' % (x, y, x - 2, y + (6 if heavy else 5)))
    return ('<g stroke="%s" stroke-width="%s" stroke-linecap="round">%s</g>'
            % (colour, 2.2 if heavy else 1.8, "".join(lines)))


def drizzle(icy=False):
    colour = "#aee9ff" if icy else "#3d9bff"
    dots = "".join('<circle cx="%s" cy="%s" r="1.2"/>' % (x, y)
                   for x, y in [(11, 29), (18, 31), (25, 29), (32, 31), (14, 35), (22, 36), (29, 35)])
    return '<g fill="%s">%s</g>' % (colour, dots)


def flake(cx, cy, r=2.6):
    arms = []
    for i in range(3):
        a = math.radians(i * 60 + 90)
        arms.append("M%.2f,%.2f L%.2f,%.2f" % (cx - r * math.cos(a), cy - r * math.sin(a),
                                               cx + r * math.cos(a), cy + r * math.sin(a)))
    d = " ".join(arms)
    return ('<path d="%s" stroke="#6f8fb3" stroke-width="2.2" stroke-linecap="round"/>'
            '<path d="%s" stroke="#ffffff" stroke-width="1.1" stroke-linecap="round"/>' % (d, d))


def snow(count):
    spots = {2: [(14, 31), (26, 33)], 3: [(11, 31), (20, 34), (29, 31)],
             4: [(10, 30), (18, 34), (26, 30), (33, 35)],
             6: [(9, 29), (17, 31), (25, 29), (33, 31), (13, 36), (28, 36)]}[count]
    return "".join(flake(x, y) for x, y in spots)


def sleet():
    return "".join('<circle cx="%s" cy="%s" r="1.6" fill="#e8f6ff" stroke="#6f8fb3" stroke-width="0.6"/>'
                   % (x, y) for x, y in [(13, 33), (21, 36), (29, 33)])


def bolt():
    return ('<path d="M22,21 L14.5,31.5 H19.5 L16,39.5 L27,27.5 H21.5 L25.5,21 Z" fill="#ffd21f" '
            'stroke="#b97c00" stroke-width="0.8" stroke-linejoin="round"/>')


def lines(ys, colour, opacity=0.9, x0=7, x1=33):
    return ('<g stroke="%s" stroke-opacity="%s" stroke-width="2.2" stroke-linecap="round">%s</g>'
            % (colour, opacity,
               "".join('<line x1="%s" y1="%s" x2="%s" y2="%s"/>' % (x0 + (i % 2) * 3, y, x1 - (i % 2) * 3, y)
                       for i, y in enumerate(ys))))


def wind(y=0):
    return ('<g fill="none" stroke="#f4f7fb" stroke-width="2.2" stroke-linecap="round" '
            'transform="translate(0 %s)">'
            '<path d="M5,15 H25 C29.5,15 30,9 26,9 C24,9 23,10.5 23,11.5"/>'
            '<path d="M4,21 H31 C35.5,21 36,27.5 32,27.5 C30,27.5 29,26 29,25"/>'
            '<path d="M8,27 H21"/></g>' % y)


def thermometer(hot):
    fill = "#ff4a2a" if hot else "#3d8bff"
    level = 12 if hot else 22
    return ('<rect x="27" y="6" width="7" height="23" rx="3.5" fill="#ffffff" stroke="#8f99a6" stroke-width="0.8"/>'
            '<circle cx="30.5" cy="31" r="5" fill="%s" stroke="#8f99a6" stroke-width="0.8"/>'
            '<rect x="29" y="%s" width="3" height="%s" fill="%s"/>' % (fill, level, 30 - level, fill))


CONDITIONS = {
    "none": lambda: '<g opacity="0.35">%s</g>' % cloud(4, 9, 1.0),
    "sunny": lambda: sun(20, 20, 8.5),
    "fair": lambda: sun(20, 20, 7.2),
    "mostly_sunny": lambda: sun(17, 16, 8) + cloud(17, 22, 0.6),
    "partly_cloudy": lambda: sun(15, 14, 7.5) + cloud(6, 16, 0.9),
    "intermittent": lambda: sun(15, 13, 7) + cloud(19, 8, 0.55) + cloud(4, 18, 0.8),
    "mostly_cloudy": lambda: sun(27, 11, 6.5) + cloud(3, 13, 1.0),
    "cloudy": lambda: cloud(13, 6, 0.7, True) + cloud(3, 14, 0.95),
    "dreary": lambda: cloud(13, 6, 0.7, True) + cloud(3, 14, 0.95, True),
    "fog": lambda: cloud(4, 4, 0.95) + lines([27, 31.5, 36], "#e6ebf0"),
    "hazy_sun": lambda: sun(20, 16, 8) + lines([27, 31.5, 36], "#f3e6c4", 0.85),
    "dust": lambda: sun(20, 15, 7) + lines([26, 30.5, 35], "#c8955a", 0.9),
    "smoky": lambda: lines([12, 18, 24, 30], "#a8adb3", 0.95),
    "drizzle": lambda: cloud(4, 4, 1.0) + drizzle(),
    "freezing_drizzle": lambda: cloud(4, 4, 1.0) + drizzle(icy=True),
    "showers": lambda: cloud(4, 4, 1.0) + rain(3),
    "rain": lambda: cloud(4, 4, 1.0, True) + rain(4),
    "heavy_rain": lambda: cloud(4, 4, 1.0, True) + rain(5, heavy=True),
    "freezing_rain": lambda: cloud(4, 4, 1.0) + rain(4, icy=True),
    "sun_showers": lambda: sun(28, 9, 6) + cloud(3, 6, 0.95) + rain(3),
    "tstorm": lambda: cloud(4, 3, 1.0, True) + rain(2) + bolt(),
    "sun_tstorm": lambda: sun(28, 9, 6) + cloud(3, 5, 0.95) + bolt(),
    "flurries": lambda: cloud(4, 4, 1.0) + snow(2),
    "sun_flurries": lambda: sun(28, 9, 6) + cloud(3, 6, 0.95) + snow(2),
    "snow": lambda: cloud(4, 4, 1.0) + snow(4),
    "heavy_snow": lambda: cloud(4, 3, 1.0, True) + snow(6),
    "blowing_snow": lambda: '<g transform="translate(0 -4)">%s</g>' % wind() + snow(3),
    "rain_snow": lambda: cloud(4, 4, 1.0) + rain(2) + flake(20, 33) + flake(31, 31),
    "sleet": lambda: cloud(4, 4, 1.0) + sleet(),
    "rain_sleet": lambda: cloud(4, 4, 1.0) + rain(2) + sleet(),
    "snow_sleet": lambda: cloud(4, 4, 1.0) + flake(11, 31) + flake(30, 31) + sleet(),
    "ice": lambda: thermometer(False) + flake(13, 14, 6) + sleet(),
    "hot": lambda: sun(15, 16, 8.5, hot=True) + thermometer(True),
    "cold": lambda: flake(15, 18, 9) + thermometer(False),
    "windy": lambda: wind(2),
    "tropical_storm": lambda: cloud(4, 2, 1.0, True) + rain(5, heavy=True) + '<g transform="translate(0 14) scale(1 0.6)" opacity="0.9">%s</g>' % wind(),
    "clear_night": lambda: moon(20, 20, 10),
    "mostly_clear_night": lambda: moon(18, 17, 9) + cloud(18, 22, 0.6),
    "partly_cloudy_night": lambda: moon(15, 14, 8.5) + cloud(6, 16, 0.9),
    "mostly_cloudy_night": lambda: moon(27, 11, 7) + cloud(3, 13, 1.0),
    "hazy_moon": lambda: moon(20, 16, 9) + lines([27, 31.5, 36], "#e6ebf0", 0.8),
    "night_showers": lambda: moon(28, 9, 6.5) + cloud(3, 6, 0.95) + rain(3),
    "night_tstorm": lambda: moon(28, 9, 6.5) + cloud(3, 5, 0.95) + bolt(),
    "night_flurries": lambda: moon(28, 9, 6.5) + cloud(3, 6, 0.95) + snow(2),
    "night_snow": lambda: moon(28, 9, 6.5) + cloud(3, 6, 0.95) + snow(4),
}

# Icon codes of the weather readers that map condition codes: what each one shows.
MAPPED_CODES = {
    1: "tropical_storm", 3: "tstorm", 5: "rain_snow", 6: "rain_sleet", 7: "snow_sleet",
    8: "freezing_drizzle", 9: "drizzle", 10: "freezing_rain", 11: "showers", 12: "rain",
    13: "flurries", 14: "sun_flurries", 15: "blowing_snow", 16: "snow", 19: "dust", 20: "fog",
    21: "hazy_sun", 22: "smoky", 23: "windy", 25: "cold", 26: "cloudy", 28: "mostly_cloudy",
    30: "partly_cloudy", 32: "sunny", 34: "fair", 36: "hot", 37: "sun_tstorm", 43: "heavy_snow",
}

# Home-screen codes 1..44: day conditions, then night ones from 33.
HOME_CODES = [
    "sunny", "mostly_sunny", "partly_cloudy", "intermittent", "hazy_sun", "mostly_cloudy",
    "cloudy", "dreary", "fog", "fog", "fog", "showers", "showers", "sun_showers", "tstorm",
    "tstorm", "sun_tstorm", "rain", "flurries", "flurries", "sun_flurries", "snow", "snow",
    "ice", "sleet", "freezing_rain", "rain_snow", "rain_snow", "rain_snow", "hot", "cold",
    "windy", "clear_night", "mostly_clear_night", "partly_cloudy_night",
    "partly_cloudy_night", "hazy_moon", "mostly_cloudy_night", "night_showers",
    "night_showers", "night_tstorm", "night_tstorm", "night_flurries", "night_snow",
]

# Strip cells 0..30 (cell 0 is never shown).
STRIP_CELLS = [
    "none", "sunny", "mostly_sunny", "partly_cloudy", "mostly_cloudy", "cloudy", "fog",
    "drizzle", "showers", "rain", "heavy_rain", "tstorm", "sun_tstorm", "flurries", "snow",
    "heavy_snow", "rain_snow", "sleet", "freezing_rain", "ice", "windy", "hot", "cold",
    "hazy_sun", "dust", "clear_night", "partly_cloudy_night", "night_showers", "night_tstorm",
    "night_snow", "tropical_storm",
]


def weather_icon(condition, size):
    scale = size / 40.0
    body = ('  <!-- %s -->\n  <g filter="url(#drop)" transform="scale(%s)">\n    %s\n  </g>\n'
            % (condition.replace("_", " "), scale, CONDITIONS[condition]()))
    return svg(size, size, body, WEATHER_DEFS)


def weather_strip():
    cells = []
    for n, condition in enumerate(STRIP_CELLS):
        cells.append('  <!-- cell %d: %s -->\n  <g transform="translate(%d 0)" filter="url(#drop)">\n    %s\n  </g>\n'
                     % (n, condition.replace("_", " "), n * 40, CONDITIONS[condition]()))
    return svg(40 * len(STRIP_CELLS), 40, "".join(cells), WEATHER_DEFS)


def weather_files():
    files = {"weather/weather.svg": weather_strip()}
    for code, condition in MAPPED_CODES.items():
        files["weather/%d.svg" % code] = weather_icon(condition, 40)
    for n, condition in enumerate(HOME_CODES, start=1):
        files["weather/HH_WEATHER_%02d.svg" % n] = weather_icon(condition, 48)
    return files


# ---------------------------------------------------------------------------------------------
# Glossy buttons: frames side by side. A pressed frame is drawn over the button's caption on
# several screens, so it is a translucent pressed look that lets the caption through.

PALETTES = {
    #          top        upper mid  lower mid  bottom     border
    "green": ("#7ee07a", "#3cb83a", "#23982a", "#3fb844", "#0f5a14"),
    "red": ("#ff8a80", "#e0413a", "#c0221d", "#de3a33", "#6a0c09"),
    "graphite": ("#8a9099", "#4d535c", "#353a41", "#474d56", "#15171a"),
    "silver": ("#ffffff", "#eef0f3", "#d9dde3", "#eceef2", "#8b939e"),
    "blue": ("#8ab8ff", "#3f7fe0", "#2a66c8", "#3f80e4", "#163f80"),
}

BUTTON_DEFS = """    <linearGradient id="%(id)s" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="%(c0)s"/>
      <stop offset="0.49" stop-color="%(c1)s"/>
      <stop offset="0.51" stop-color="%(c2)s"/>
      <stop offset="1" stop-color="%(c3)s"/>
    </linearGradient>
"""

GLOSS_DEFS = """    <filter id="icon" x="-20%" y="-20%" width="140%" height="140%">
      <feGaussianBlur in="SourceAlpha" stdDeviation="0.8"/>
      <feOffset dx="0" dy="-0.6"/>
      <feComponentTransfer><feFuncA type="linear" slope="0.55"/></feComponentTransfer>
      <feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge>
    </filter>
    <linearGradient id="gloss" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#ffffff" stop-opacity="0.55"/>
      <stop offset="1" stop-color="#ffffff" stop-opacity="0.08"/>
    </linearGradient>
    <linearGradient id="pressed" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#000000" stop-opacity="0.55"/>
      <stop offset="0.35" stop-color="#000000" stop-opacity="0.3"/>
      <stop offset="1" stop-color="#000000" stop-opacity="0.18"/>
    </linearGradient>
"""


def button_frame(x, w, h, palette, style, icon=""):
    """style: 'up' (normal), 'down' (opaque pressed look), 'overlay' (translucent pressed look)
    or 'off' (greyed)."""
    r = min(7, h / 4.5)
    border = PALETTES[palette][4]
    rect = 'x="%.1f" y="1.5" width="%.1f" height="%.1f" rx="%.1f"' % (x + 1.5, w - 3, h - 3, r)
    inner = 'x="%.1f" y="2.5" width="%.1f" height="%.1f" rx="%.1f"' % (x + 2.5, w - 5, h - 5, r - 1)
    gloss = ('M%.1f,%.1f V%.1f Q%.1f,2.5 %.1f,2.5 H%.1f Q%.1f,2.5 %.1f,%.1f V%.1f Z'
             % (x + 2.5, h / 2, r + 1.5, x + 2.5, x + r + 1.5, x + w - r - 1.5, x + w - 2.5,
                x + w - 2.5, r + 1.5, h / 2))
    if style == "up":
        return ('  <rect %s fill="url(#%s)" stroke="%s"/>\n'
                '  <path d="%s" fill="url(#gloss)"/>\n'
                '  <rect %s fill="none" stroke="#ffffff" stroke-opacity="0.35"/>\n%s'
                % (rect, palette, border, gloss, inner, icon))
    if style == "down":
        return ('  <rect %s fill="url(#%s)" stroke="%s"/>\n'
                '  <rect %s fill="url(#pressed)"/>\n%s'
                % (rect, palette, border, rect, icon))
    if style == "off":
        return ('  <g opacity="0.45">\n  <rect %s fill="url(#%s)" stroke="%s"/>\n'
                '  <path d="%s" fill="url(#gloss)"/>\n  </g>\n' % (rect, palette, border, gloss))
    # Translucent: tints whatever lies under it, caption included.
    return ('  <rect %s fill="url(#%s)" fill-opacity="0.45" stroke="%s"/>\n'
            '  <rect %s fill="url(#pressed)"/>\n'
            '  <rect %s fill="none" stroke="#000000" stroke-opacity="0.35"/>\n'
            % (rect, palette, border, rect, inner))


def handset(cx, cy, hang_up):
    """A telephone handset centred on (cx, cy) of its frame: level when hung up, tilted when
    picked up."""
    parts = ('<path d="M-8.5,0.5 Q0,-8.5 8.5,0.5" fill="none" stroke="#ffffff" stroke-width="3.8" '
             'stroke-linecap="round"/>'
             '<rect x="-13" y="-1" width="8" height="5" rx="2.2" fill="#ffffff"/>'
             '<rect x="5" y="-1" width="8" height="5" rx="2.2" fill="#ffffff"/>')
    return ('  <g transform="translate(%s %s) rotate(%d) scale(1.4) translate(0 1.5)" filter="url(#icon)">%s</g>\n'
            % (cx, cy, 0 if hang_up else -35, parts))


def strip(frame_w, h, frames):
    """frames: list of (palette, style, icon)."""
    palettes = sorted({p for p, _, _ in frames})
    defs = "".join(BUTTON_DEFS % dict(id=p, c0=PALETTES[p][0], c1=PALETTES[p][1],
                                      c2=PALETTES[p][2], c3=PALETTES[p][3]) for p in palettes)
    body = "".join(button_frame(i * frame_w, frame_w, h, p, s,
                                '  <g transform="translate(%d 0)">\n  %s  </g>\n' % (i * frame_w, icon)
                                if icon else "")
                   for i, (p, s, icon) in enumerate(frames))
    return svg(frame_w * len(frames), h, body, defs + GLOSS_DEFS)


def pair(w, h, palette):
    return strip(w, h, [(palette, "up", ""), (palette, "overlay", "")])


def button_files():
    return {
        "buttonB.svg": pair(96, 40, "graphite"),
        "buttonR.svg": pair(120, 40, "red"),
        "buttonD.svg": pair(120, 40, "red"),
        "buttonL.svg": pair(120, 40, "graphite"),
        "buttonG.svg": pair(120, 40, "silver"),
        "buttonLG.svg": pair(120, 40, "green"),
        "ptbutton.svg": pair(90, 36, "graphite"),
        "ptbuttonL.svg": pair(120, 36, "graphite"),
        "stbuttonL.svg": pair(200, 36, "silver"),
        "stbutton.svg": strip(80, 32, [("silver", "up", ""), ("blue", "overlay", ""),
                                       ("silver", "off", "")]),
        "buttons.svg": strip(96, 40, [("green", "up", handset(48, 20, False)),
                                      ("green", "down", handset(48, 20, False)),
                                      ("red", "up", handset(48, 20, True)),
                                      ("red", "down", handset(48, 20, True))]),
        "vcbutton.svg": strip(100, 30, [("graphite", "up", ""), ("blue", "up", "")]),
        "pbutton.svg": strip(80, 32, [("blue", "up", "")]),
    }


FAMILIES = {
    "clock": clock_files,
    "bgclock": bgclock_files,
    "aclock": aclock_files,
    "weather": weather_files,
    "buttons": button_files,
}


def main(argv):
    force = "--force" in argv
    names = [a for a in argv if not a.startswith("--")] or list(FAMILIES)
    for name in names:
        if name not in FAMILIES:
            sys.exit("unknown family %s (known: %s)" % (name, " ".join(FAMILIES)))
        for relative, text in sorted(FAMILIES[name]().items()):
            path = os.path.join(ROOT, relative)
            if os.path.exists(path) and not force:
                continue
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as out:
                out.write(text)
            print("wrote", os.path.relpath(path, os.path.join(ROOT, "..", "..")))


if __name__ == "__main__":
    main(sys.argv[1:])
