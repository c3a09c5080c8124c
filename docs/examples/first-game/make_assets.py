#!/usr/bin/python3.11
"""Writes the first game's pictures, font and materials with the asset writers of
tools/assets, into the game folder (or the folder given):

    python3 make_assets.py [GAME_FOLDER]

fonts/system.fnt + fonts/system_0.tga   the 8x8 console face at twice its size
sprites/star.tga                        a star: a TGA with a one-frame sprite description
particles/spark.tga                     a round white glow the particles tint
ui/panel.tga, ui/button.tga, ui/button_lit.tga   nine-slice border images of the menu
materials/materials.xml                 how each picture is drawn
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The writers live in tools/assets of the repository; a game folder made elsewhere can keep
# a copy of them beside this file.
for place in (os.path.join(HERE, "..", "..", "..", "tools", "assets"), HERE,
              os.path.join(HERE, "scripts")):
    if os.path.exists(os.path.join(place, "tga.py")):
        sys.path.insert(0, place)
        break
import bitmapfont  # noqa: E402
import blockfile  # noqa: E402
import tga  # noqa: E402

# Each element names a material; its layer draws the texture MAP (a file name without ".tga").
MATERIALS = """\
<?xml version="1.0"?>
<materials>
  <!-- Blended by their alpha, drawn after the solid things, both faces. -->
  <material name="sprites/star" RENDERPASS="ALPHA" CULLFACE="NONE">
    <layer BLENDFUNC="BLEND" MAP="sprites/star"/>
  </material>
  <!-- Sparks add their light and leave the depth buffer alone. -->
  <material name="particles/spark" RENDERPASS="ALPHA" CULLFACE="NONE" DEPTHMASK="FALSE">
    <layer BLENDFUNC="ADD" MAP="particles/spark"/>
  </material>
  <material name="ui/panel" RENDERPASS="ALPHA" CULLFACE="NONE">
    <layer BLENDFUNC="BLEND" MAGFILTER="POINT" MAP="ui/panel"/>
  </material>
  <material name="ui/button" RENDERPASS="ALPHA" CULLFACE="NONE">
    <layer BLENDFUNC="BLEND" MAGFILTER="POINT" MAP="ui/button"/>
  </material>
  <material name="ui/button_lit" RENDERPASS="ALPHA" CULLFACE="NONE">
    <layer BLENDFUNC="BLEND" MAGFILTER="POINT" MAP="ui/button_lit"/>
  </material>
  <!-- The scene's background: a vertical gradient that writes no depth. -->
  <material name="first/sky" CULLFACE="NONE" DEPTHMASK="FALSE">
    <layer MAP="textures/sky"/>
  </material>
%s
</materials>
"""

STAR = (255, 210, 60, 255)


def star(size=64):
    """A five-pointed star on transparent ground."""
    image = tga.Image(size, size, (255, 255, 255, 0))
    c = size / 2
    for y in range(size):
        for x in range(size):
            dx, dy = x + 0.5 - c, y + 0.5 - c
            r = math.hypot(dx, dy) / c
            angle = math.atan2(dy, dx)
            edge = 0.55 + 0.4 * abs(math.cos(2.5 * angle))
            if r <= edge:
                image.set(x, y, STAR)
    return image


def star_sprite(size=64):
    frame = blockfile.frame((size, size), (0.0, 0.0, 1.0, 1.0), (0, 0, size, size), "star")
    return blockfile.sprite_file([("still", 1, [frame])], prefix=tga.encode_tga(star(size)))


def spark(size=16):
    image = tga.Image(size, size, (255, 255, 255, 0))
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
            image.set(x, y, (255, 255, 255, round(255 * max(0.0, 1.0 - d) ** 2)))
    return image


def face(size, rim, fill):
    image = tga.Image(size, size, rim)
    image.fill_rect(2, 2, size - 4, size - 4, fill)
    return image


def make(folder):
    def path(*parts):
        p = os.path.join(folder, *parts)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        return p

    font = bitmapfont.Font("system", 2)
    font.write(os.path.dirname(path("fonts", "x")))
    with open(path("sprites", "star.tga"), "wb") as f:
        f.write(star_sprite())
    tga.write_tga(path("particles", "spark.tga"), spark())
    tga.write_tga(path("textures", "sky.tga"), tga.gradient(8, 64, (20, 24, 60), (70, 40, 90)), bits=24)
    tga.write_tga(path("ui", "panel.tga"), face(48, (200, 150, 60, 255), (30, 24, 50, 220)))
    tga.write_tga(path("ui", "button.tga"), face(24, (120, 80, 40, 255), (60, 40, 24, 235)))
    tga.write_tga(path("ui", "button_lit.tga"), face(24, (255, 200, 90, 255), (190, 110, 30, 240)))
    with open(path("materials", "materials.xml"), "w", encoding="ascii") as f:
        f.write(MATERIALS % ("  " + font.material_entry().replace("\n", "\n  ")))


if __name__ == "__main__":
    make(os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else HERE)
