#!/usr/bin/python3.11
"""Writes the demo game's generated assets into OUT_DIR (the game folder or a staging folder):

    fonts/system.fnt, fonts/system_0.tga        the console face, 8 pixels
    fonts/large.fnt, fonts/large_0.tga          the same face drawn twice as large
    textures/checker.tga                        64x64 checker board (tiles with REPEAT)
    textures/logo.tga                           256x64 title plate with transparent corners
    textures/background.tga                     256x256 night-sky gradient
    textures/testpattern.tga                    64x64 quadrants (red, green / blue, white)
    textures/amber.tga                          8x8 solid amber
    ui/frame.tga                                48x48 nine-slice test frame: a colour per edge
                                                cell, a clear centre (cuts at 16 and 32)
    ui/panel.tga                                48x48 nine-slice menu panel: an amber rim on a
                                                translucent dusk fill
    ui/button.tga                               24x24 nine-slice button face
    ui/button_lit.tga                           the same face lit, for the pointer over it
    sprites/lantern.spr, sprites/lantern.tga    a four-frame flickering flame ("flicker")
    sprites/coin.tga                            a 4-frame 16x16 coin atlas with its sprite
                                                description appended ("spin", "flash")
    level/floor.stm, level/crate.stm            the night scene's light-mapped floor and crates
    level/cart.stm                              the lantern cart trailing the character
    textures/crate.tga                          the crates' planks
    particles/spark.tga                         16x16 white glow, its alpha falling off outward
    models/hero.mdl                             the demo character (see hero.py)
    effects/pulse.efc                           an expanding, fading ring (see pulse.py)
    anims/hero_idle.anm, anims/hero_walk.anm    its idle breathing and its walk
    anims/hero_wave.anm, anims/hero_idle_walk.anm  its wave and its step into the walk
    models/lantern.mdl                          the lantern it carries while walking
    materials/materials.xml                     the materials of all of the above
    sounds/click.ogg                            a short click, when sox (or oggenc) can
                                                write Ogg Vorbis; otherwise skipped

    make_game_assets.py OUT_DIR
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bitmapfont  # noqa: E402
import blockfile  # noqa: E402
import hero  # noqa: E402
import pulse  # noqa: E402
import staticmesh  # noqa: E402
import tga  # noqa: E402

AMBER = (255, 176, 48, 255)

# Fonts: (name, scale). "system" is the one every overlay loads first.
FONTS = (("system", 1), ("large", 2))

# The other materials, in materials.xml order. The engine takes the first definition whose
# name matches, so there are no wildcard patterns here.
MATERIALS = """\
<material name="textures/checker">
  <layer ADDRESSING="REPEAT" MAGFILTER="POINT" MAP="textures/checker"/>
</material>
<material name="textures/logo" RENDERPASS="ALPHA" CULLFACE="NONE">
  <layer BLENDFUNC="BLEND" MAP="textures/logo"/>
</material>
<material name="textures/background" CULLFACE="NONE">
  <layer MAP="textures/background"/>
</material>
<material name="textures/testpattern" CULLFACE="NONE">
  <layer MAGFILTER="POINT" MAP="textures/testpattern"/>
</material>
<material name="sprites/lantern" RENDERPASS="ALPHA" CULLFACE="NONE" DEPTHMASK="FALSE">
  <layer BLENDFUNC="ADD" MAP="sprites/lantern"/>
</material>
<material name="colors/amber" CULLFACE="NONE">
  <layer MAP="textures/amber"/>
</material>
<!-- The demo's scene backgrounds: they leave the depth buffer alone, so that the pieces the
     scenes lay over them show. -->
<material name="demo/sky" CULLFACE="NONE" DEPTHMASK="FALSE">
  <layer MAP="textures/background"/>
</material>
<material name="demo/ground" CULLFACE="NONE" DEPTHMASK="FALSE">
  <layer ADDRESSING="REPEAT" MAGFILTER="POINT" MAP="textures/checker"/>
</material>
<!-- Nine-slice border images of the menus: blended, unfiltered so the cells stay crisp. -->
<material name="ui/frame" RENDERPASS="ALPHA" CULLFACE="NONE">
  <layer BLENDFUNC="BLEND" MAGFILTER="POINT" MAP="ui/frame"/>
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
<!-- Sparks add their light; the trails' crossed ribbons have no front, so nothing is culled. -->
<material name="particles/spark" RENDERPASS="ALPHA" CULLFACE="NONE" DEPTHMASK="FALSE">
  <layer BLENDFUNC="ADD" MAP="particles/spark"/>
</material>
<!-- The demo character's embedded skin, skinned and lit by the game's shader. -->
<material name="models/hero/skin" SHADER="shaders/skin">
  <layer MAGFILTER="POINT" MAP="models/hero/skin"/>
</material>
<!-- Its planar shadow: once per pixel (stencil EQUAL 0, then INCREMENT), blended. -->
<material name="demo/shadow" SHADER="shaders/skin_shadow" RENDERPASS="ALPHA" CULLFACE="NONE" DEPTHMASK="FALSE" STENCILFUNC="EQUAL 0" STENCILPASS="INCREMENT">
  <layer BLENDFUNC="BLEND"/>
</material>
<!-- The pulse's embedded band adds its light, faded by the vertex alpha. -->
<material name="effects/pulse/ring" RENDERPASS="ALPHA" CULLFACE="NONE" DEPTHMASK="FALSE">
  <layer BLENDFUNC="ADD"/>
</material>
<!-- One untextured layer: surfaces show their vertex colours, blended by their alpha. -->
<material name="colors/flat" RENDERPASS="ALPHA" CULLFACE="NONE">
  <layer BLENDFUNC="BLEND"/>
</material>
"""


def logo():
    """A warm plate with rounded, transparent corners and the game's name on it."""
    w, h, r = 256, 64, 12
    image = tga.gradient(w, h, (150, 88, 24, 235), (60, 30, 12, 235))
    for y in range(h):
        for x in range(w):
            cx = min(max(x, r), w - 1 - r)
            cy = min(max(y, r), h - 1 - r)
            d = math.hypot(x - cx, y - cy)
            if d > r:
                image.set(x, y, (0, 0, 0, 0))
            elif d > r - 2 or x in (1, w - 2) and r <= y < h - r or y in (1, h - 2) and r <= x < w - r:
                image.set(x, y, AMBER)
    title = "LANTERNMOOR"
    scale = 2
    tx = (w - len(title) * 8 * scale) // 2
    ty = (h - 8 * scale) // 2
    bitmapfont.draw_text(image, title, tx + 2, ty + 2, (0, 0, 0, 160), scale)
    bitmapfont.draw_text(image, title, tx, ty, (255, 244, 214, 255), scale)
    return image


def panel(size=48, border=16):
    """The menu panel's border image: a rounded amber rim inside the border cells and a
    translucent dusk fill, which the stretched centre cell spreads under the menu."""
    image = tga.Image(size, size, (0, 0, 0, 0))
    fill = (28, 20, 48, 215)
    r = border - 4
    for y in range(size):
        for x in range(size):
            cx = min(max(x, r + 2), size - 3 - r)
            cy = min(max(y, r + 2), size - 3 - r)
            d = math.hypot(x - cx, y - cy)
            if d <= r - 3:
                image.set(x, y, fill)
            elif d <= r:
                image.set(x, y, AMBER)
    return image


def button(size=24, lit=False):
    """A button face: a thin warm edge around an inner plate, dark, or amber when lit."""
    image = tga.Image(size, size, (90, 60, 30, 230))
    image.fill_rect(1, 1, size - 2, size - 2, AMBER if lit else (150, 100, 40, 240))
    image.fill_rect(2, 2, size - 4, size - 4, (150, 84, 20, 240) if lit else (50, 32, 20, 230))
    return image


def background():
    """Deep blue at the top to a dusky violet at the horizon, with a few fixed stars."""
    image = tga.gradient(256, 256, (8, 12, 40), (70, 40, 90))
    for i in range(40):
        x = (i * 97 + 13) % 256
        y = (i * 57 + 29) % 160
        image.set(x, y, (255, 255, 230, 255))
    return image


def flame_frames(size=32, count=4):
    """The atlas of the lantern sprite: count frames side by side, a glow whose radius
    breathes from frame to frame."""
    image = tga.Image(size * count, size, (255, 200, 120, 0))
    for f in range(count):
        radius = size * (0.34 + 0.06 * math.sin(f * math.pi / 2))
        for y in range(size):
            for x in range(size):
                d = math.hypot(x + 0.5 - size / 2, (y + 0.5 - size / 2) * 0.8)
                a = max(0.0, 1.0 - d / radius)
                if a > 0:
                    image.set(f * size + x, y, (255, 200 - int(80 * (1 - a)), 120 - int(100 * (1 - a)),
                                                round(255 * a * a)))
    return image


def lantern_sprite(size=32, count=4):
    frames = [blockfile.frame((size, size), (f / count, 0.0, (f + 1) / count, 1.0),
                              (0, 0, size, size), "flame%d" % f) for f in range(count)]
    return blockfile.sprite_file([("flicker", 8, frames)])


def coin_frames(size=16):
    """Four frames side by side: the coin face on, turned, edge on, and flashing white."""
    image = tga.Image(size * 4, size, (0, 0, 0, 0))
    for f, (squeeze, colour) in enumerate([(1.0, (240, 190, 40)), (0.55, (220, 170, 30)),
                                           (0.18, (190, 140, 20)), (1.0, (255, 250, 220))]):
        for y in range(size):
            for x in range(size):
                dx = (x + 0.5 - size / 2) / (size / 2 * squeeze)
                dy = (y + 0.5 - size / 2) / (size / 2)
                if dx * dx + dy * dy <= 0.9:
                    rim = dx * dx + dy * dy > 0.55
                    c = tuple(int(v * (0.75 if rim else 1.0)) for v in colour)
                    image.set(f * size + x, y, c + (255,))
    return image


def coin_sprite(size=16):
    """The coin's TGA with its sprite description appended: "spin" turns it, "flash" blinks."""
    frames = [blockfile.frame((size, size), (f / 4, 0.0, (f + 1) / 4, 1.0), (0, 0, size, size), "coin%d" % f)
              for f in range(4)]
    return blockfile.sprite_file([("spin", 8, [frames[0], frames[1], frames[2], frames[1]]),
                                  ("flash", 12, [frames[3], frames[0], frames[3], frames[0]])],
                                 prefix=tga.encode_tga(coin_frames(size)))


MATERIALS += """\
<material name="sprites/coin" RENDERPASS="ALPHA" CULLFACE="NONE">
  <layer BLENDFUNC="BLEND" MAGFILTER="POINT" MAP="sprites/coin"/>
</material>
"""


def spark(size=16):
    """A round white glow: the particles' colour curve tints it, its alpha shapes it."""
    image = tga.Image(size, size, (255, 255, 255, 0))
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
            a = max(0.0, 1.0 - d)
            image.set(x, y, (255, 255, 255, round(255 * a * a)))
    return image


def click_wav(path, rate=22050):
    """A 60 ms decaying 1.5 kHz tick, 16-bit mono."""
    n = int(rate * 0.06)
    samples = bytearray()
    for i in range(n):
        t = i / rate
        v = math.sin(2 * math.pi * 1500 * t) * math.exp(-t * 60) * 0.8
        samples += int(v * 32767).to_bytes(2, "little", signed=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(samples))


def sox_writes_ogg():
    if not shutil.which("sox"):
        return False
    out = subprocess.run(["sox", "-h"], capture_output=True, text=True).stdout
    formats = next((line for line in out.splitlines() if line.startswith("AUDIO FILE FORMATS")), "")
    return " ogg" in formats or " vorbis" in formats


def write_click(out_path):
    """Encodes the click with sox, or with oggenc; gives False when neither can."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "click.wav")
        click_wav(wav)
        if sox_writes_ogg():
            cmd = ["sox", wav, "-C", "3", out_path]
        elif shutil.which("oggenc"):
            cmd = ["oggenc", "-Q", "-q", "3", "-o", out_path, wav]
        else:
            return False
        done = subprocess.run(cmd, capture_output=True, text=True)
        if done.returncode != 0:
            print("make_game_assets: %s failed: %s" % (cmd[0], done.stderr.strip()))
            return False
    return True


def make(out_dir):
    def path(*parts):
        p = os.path.join(out_dir, *parts)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        return p

    entries = []
    for name, scale in FONTS:
        font = bitmapfont.Font(name, scale)
        font.write(path("fonts"))
        entries.append(font.material_entry())

    tga.write_tga(path("textures", "checker.tga"), tga.checker(64, 64, 8))
    tga.write_tga(path("textures", "logo.tga"), logo())
    tga.write_tga(path("textures", "background.tga"), background(), bits=24)
    tga.write_tga(path("textures", "testpattern.tga"), tga.test_pattern(64, 64), origin="top")
    tga.write_tga(path("textures", "amber.tga"), tga.solid(8, 8, AMBER), bits=24)
    tga.write_tga(path("ui", "frame.tga"), tga.frame_cells(48, 48, 16))
    tga.write_tga(path("ui", "panel.tga"), panel())
    tga.write_tga(path("ui", "button.tga"), button())
    tga.write_tga(path("ui", "button_lit.tga"), button(lit=True))

    with open(path("sprites", "lantern.spr"), "wb") as f:
        f.write(lantern_sprite())
    tga.write_tga(path("sprites", "lantern.tga"), flame_frames())
    tga.write_tga(path("particles", "spark.tga"), spark())
    with open(path("sprites", "coin.tga"), "wb") as f:
        f.write(coin_sprite())
    staticmesh.floor().write(path("level", "floor.stm"))
    # One crate at its own origin: the night scene places each crate as an entity of its own,
    # so that each one's bounding box is its own (the navigation grid blocks the cells under it).
    staticmesh.crate().write(path("level", "crate.stm"))
    staticmesh.cart().write(path("level", "cart.stm"))
    tga.write_tga(path("textures", "crate.tga"), staticmesh.crate_texture())

    hero.hero_model().write(path("models", "hero.mdl"))
    hero.hero_idle().write(path("anims", "hero_idle.anm"))
    hero.hero_walk().write(path("anims", "hero_walk.anm"))
    hero.hero_wave().write(path("anims", "hero_wave.anm"))
    hero.hero_idle_walk().write(path("anims", "hero_idle_walk.anm"))
    hero.lantern_model().write(path("models", "lantern.mdl"))
    pulse.pulse_effect().write(path("effects", "pulse.efc"))

    with open(path("materials", "materials.xml"), "w", encoding="ascii", newline="\n") as f:
        f.write('<?xml version="1.0"?>\n')
        f.write("<!-- Written by tools/assets/make_game_assets.py; edit the tool, not this. -->\n")
        f.write("<materials>\n")
        body = "\n".join(entries) + "\n" + MATERIALS
        f.write("".join("  " + line + "\n" if line else "\n" for line in body.splitlines()))
        f.write("</materials>\n")

    if not write_click(path("sounds", "click.ogg")):
        print("make_game_assets: no Ogg Vorbis encoder (sox with ogg, or oggenc); "
              "sounds/click.ogg skipped")


def main(argv=None):
    argv = sys.argv[1:] if argv is None else argv
    if len(argv) != 1:
        print(__doc__)
        return 2
    make(argv[0])
    return 0


if __name__ == "__main__":
    sys.exit(main())
