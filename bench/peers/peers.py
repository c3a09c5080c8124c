#!/usr/bin/python3
"""The scene benchmark beside pygame's and pyglet's versions of the same frame.

Each round runs, one after the other in separate processes: bench/scene_bench (the engine's
scene and the one-draw-call OpenGL loop in its own window and context), pygame blitting the
10 000 sprites, and pyglet drawing them as one batch. Rounds are interleaved so that other work
on the machine weighs on all of them alike; the table gives every round and the medians.

    bench/peers/peers.py [--build DIR] [--rounds 3] [--frames 64]

The video driver is SDL's offscreen one unless SDL_VIDEODRIVER says otherwise; run it under
xvfb-run with SDL_VIDEODRIVER=x11 to measure an X server. pyglet, which does not use SDL, opens
an X window when DISPLAY is set and a headless EGL context when it is not.

Debian packages: python3-pygame, python3-pyglet (tools/install-deps.sh installs them).
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time

WIDTH, HEIGHT = 1024, 768
QUADS = 10000
SIZE = 16


def quads():
    """The sprites of bench/common's MakeQuadVertices: the same places and colours."""
    seed = 12345

    def nxt():
        nonlocal seed
        seed = (seed * 214013 + 2531011) & 0xFFFFFFFF
        return (seed >> 16) & 0x7FFF

    out = []
    for _ in range(QUADS):
        x = nxt() % (WIDTH - 16)
        y = nxt() % (HEIGHT - 16)
        colour = 0xFF000000 | ((nxt() << 9) & 0xFFFFFFFF) | nxt()
        colour &= 0xFFFFFFFF
        out.append((x, y, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF))
    return out


def checker_rgba():
    """The 16 by 16 checker of opaque and half-transparent white, RGBA bytes, top row first."""
    pixels = bytearray()
    for i in range(SIZE * SIZE):
        alpha = 0xFF if ((i // 16 + i) & 1) else 0x80
        pixels += bytes((0xFF, 0xFF, 0xFF, alpha))
    return bytes(pixels)


def timed(frame, frames):
    for _ in range(3):
        frame()
    start = time.perf_counter()
    for _ in range(frames):
        frame()
    return frames / (time.perf_counter() - start)


def run_pygame(frames):
    os.environ.setdefault("SDL_VIDEODRIVER", "offscreen")
    os.environ["PYGAME_HIDE_SUPPORT_PROMPT"] = "1"
    import pygame

    pygame.display.init()
    screen = pygame.display.set_mode((WIDTH, HEIGHT))
    image = pygame.image.frombuffer(checker_rgba(), (SIZE, SIZE), "RGBA").convert_alpha()
    # Each sprite's colour modulates the image once, as a texture stage would.
    tinted = {}
    blits = []
    for x, y, r, g, b in quads():
        key = (r, g, b)
        if key not in tinted:
            s = image.copy()
            s.fill((r, g, b, 255), special_flags=pygame.BLEND_RGBA_MULT)
            tinted[key] = s
        blits.append((tinted[key], (x, y)))

    def frame():
        pygame.event.pump()
        screen.fill((0, 0, 0))
        screen.blits(blits, doreturn=False)
        pygame.display.flip()

    fps = timed(frame, frames)
    pygame.quit()
    return fps


def run_pyglet(frames):
    import pyglet

    pyglet.options["debug_gl"] = False  # pyglet's own advice for anything but debugging
    if not os.environ.get("DISPLAY"):
        pyglet.options["headless"] = True
    from pyglet import gl

    window = pyglet.window.Window(WIDTH, HEIGHT, vsync=False, visible=True)
    image = pyglet.image.ImageData(SIZE, SIZE, "RGBA", checker_rgba(), pitch=-SIZE * 4)
    texture = image.get_texture()
    gl.glTexParameteri(texture.target, gl.GL_TEXTURE_MIN_FILTER, gl.GL_LINEAR)
    gl.glTexParameteri(texture.target, gl.GL_TEXTURE_MAG_FILTER, gl.GL_LINEAR)
    batch = pyglet.graphics.Batch()
    sprites = []
    for x, y, r, g, b in quads():
        sprite = pyglet.sprite.Sprite(texture, x=x, y=HEIGHT - y - SIZE, batch=batch)
        sprite.color = (r, g, b)
        sprites.append(sprite)

    # A headless window has nothing to present: its flip neither waits for the frame nor
    # hands it anywhere, and a software rasteriser may drop a frame that the next clear covers.
    # Finishing each frame makes it drawn, as a present would.
    headless = pyglet.options["headless"]

    def frame():
        window.dispatch_events()
        window.clear()
        batch.draw()
        window.flip()
        if headless:
            gl.glFinish()

    fps = timed(frame, frames)
    window.close()
    return fps


def run_scene(build, frames):
    out = subprocess.run([os.path.join(build, "bench", "scene_bench"), str(frames), "1"],
                         check=True, capture_output=True, text=True).stdout
    def figure(label):
        m = re.search(r"^\s*" + re.escape(label) + r".*?([0-9.]+) fps", out, re.M)
        return float(m.group(1)) if m else float("nan")
    return figure("scene"), figure("one-draw-call OpenGL loop")


def peer(name, frames):
    """Runs one peer in a process of its own, so that each opens its window afresh."""
    out = subprocess.run([sys.executable, os.path.abspath(__file__), "--peer", name,
                          "--frames", str(frames)], check=True, capture_output=True, text=True).stdout
    return float(out.strip().splitlines()[-1])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(here, "..", "..", "build"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--frames", type=int, default=64)
    parser.add_argument("--peer", choices=["pygame", "pyglet"])
    args = parser.parse_args()
    if args.peer:
        print(run_pygame(args.frames) if args.peer == "pygame" else run_pyglet(args.frames))
        return
    os.environ.setdefault("SDL_VIDEODRIVER", "offscreen")
    where = os.environ["SDL_VIDEODRIVER"]
    pyglet_where = "X server" if os.environ.get("DISPLAY") else "headless EGL"
    print(f"{QUADS} textured, blended 16x16 quads a frame, {args.frames} frames, {args.rounds} rounds "
          f"interleaved; SDL video driver {where}, pyglet on {pyglet_where}")
    print(f"{'round':>5} {'scene':>8} {'one-call':>9} {'pygame':>8} {'pyglet':>8}   (fps)")
    rows = []
    for r in range(args.rounds):
        scene, one_call = run_scene(args.build, args.frames)
        row = (scene, one_call, peer("pygame", args.frames), peer("pyglet", args.frames))
        rows.append(row)
        print(f"{r + 1:>5} " + " ".join(f"{v:8.1f}" for v in row), flush=True)
    med = [statistics.median(c) for c in zip(*rows)]
    print("median " + " ".join(f"{v:8.1f}" for v in med))
    print(f"scene / one-draw-call loop: {med[0] / med[1]:.2f}")
    print(f"scene / pygame:             {med[0] / med[2]:.2f}")
    print(f"scene / pyglet:             {med[0] / med[3]:.2f}")


if __name__ == "__main__":
    main()
