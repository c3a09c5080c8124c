#!/usr/bin/python3
"""The scene benchmark beside pygame's and pyglet's versions of the same frame.

Three processes run side by side, each with its own window: bench/scene_bench (the engine's
scene and the one-draw-call OpenGL loop in its window and context), pygame blitting the sprites,
and pyglet drawing them as one batch. Each first draws one round of frames that counts for
nothing (warm caches, compiled shaders, grown pools), then waits; the rounds are then taken in
turn, one process at a time (scene and loop, pygame, pyglet, scene and loop, ...), so that other
work on the machine weighs on all of them alike. The table gives every round and the medians.

    bench/peers/peers.py [--build DIR] [--quads 10000] [--rounds 3] [--frames 64]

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
SIZE = 16


def quads(count):
    """The sprites of bench/common's MakeQuadVertices: the same places and colours."""
    seed = 12345

    def nxt():
        nonlocal seed
        seed = (seed * 214013 + 2531011) & 0xFFFFFFFF
        return (seed >> 16) & 0x7FFF

    out = []
    for _ in range(count):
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


def paced(frame, frames, finish=lambda: None):
    """One round that counts for nothing, then a round each time a line comes on standard
    input, printed as its frames per second and the process's CPU milliseconds per frame (every
    thread's, a rasteriser's included). A round runs from finished drawing to finished drawing
    (`finish`), as the scene's rounds do: the frames between are not waited for one by one."""
    def round_figures():
        finish()
        start, cpu = time.perf_counter(), time.process_time()
        for _ in range(frames):
            frame()
        finish()
        return frames / (time.perf_counter() - start), (time.process_time() - cpu) * 1000 / frames

    round_figures()
    print("ready", flush=True)
    for _ in sys.stdin:
        print("%f %f" % round_figures(), flush=True)


def run_pygame(count, frames):
    os.environ.setdefault("SDL_VIDEODRIVER", "offscreen")
    os.environ["PYGAME_HIDE_SUPPORT_PROMPT"] = "1"
    import pygame

    pygame.display.init()
    screen = pygame.display.set_mode((WIDTH, HEIGHT))
    image = pygame.image.frombuffer(checker_rgba(), (SIZE, SIZE), "RGBA").convert_alpha()
    # Each sprite's colour modulates the image once, as a texture stage would.
    tinted = {}
    blits = []
    for x, y, r, g, b in quads(count):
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

    paced(frame, frames)
    pygame.quit()


def run_pyglet(count, frames):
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
    for x, y, r, g, b in quads(count):
        sprite = pyglet.sprite.Sprite(texture, x=x, y=HEIGHT - y - SIZE, batch=batch)
        sprite.color = (r, g, b)
        sprites.append(sprite)

    def frame():
        window.dispatch_events()
        window.clear()
        batch.draw()
        window.flip()

    paced(frame, frames, gl.glFinish)
    window.close()


class Party:
    """One process that draws a round each time it is asked, after its warm-up round."""

    def __init__(self, command, is_ready):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.is_ready = is_ready
        self.lines = []
        self.wait(is_ready)

    def wait(self, match):
        for line in self.process.stdout:
            self.lines.append(line)
            found = match(line)
            if found:
                return found
        raise SystemExit(f"{self.process.args[0]} stopped early:\n" + "".join(self.lines[-20:]))

    def round(self, parse):
        self.process.stdin.write("go\n")
        self.process.stdin.flush()
        return self.wait(parse)

    def close(self):
        self.process.stdin.close()
        self.process.stdout.read()
        if self.process.wait() != 0:
            raise SystemExit(f"{self.process.args[0]} failed:\n" + "".join(self.lines[-20:]))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(here, "..", "..", "build"))
    parser.add_argument("--quads", type=int, default=10000)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--frames", type=int, default=64)
    parser.add_argument("--peer", choices=["pygame", "pyglet"])
    args = parser.parse_args()
    if args.peer:
        (run_pygame if args.peer == "pygame" else run_pyglet)(args.quads, args.frames)
        return
    os.environ.setdefault("SDL_VIDEODRIVER", "offscreen")
    where = os.environ["SDL_VIDEODRIVER"]
    pyglet_where = "X server" if os.environ.get("DISPLAY") else "headless EGL"
    print(f"{args.quads} textured, blended 16x16 quads a frame, {args.frames} frames a round, {args.rounds} "
          f"rounds in turn after a warm-up round each; SDL video driver {where}, pyglet on {pyglet_where}")
    # scene_bench prints its table's heading once its warm-up round is over, and a row a round:
    # round, scene fps, one-call fps, ratio, one-by-one fps (nan here), scene CPU ms a frame.
    scene_row = re.compile(r"^\s*(\d+)\s+([0-9.]+)\s+([0-9.]+)\s+\S+\s+\S+\s+([0-9.]+)\s*$")
    scene = Party([os.path.join(args.build, "bench", "scene_bench"), str(args.quads), f"frames={args.frames}",
                   f"rounds={args.rounds}", "only=scene,one-call", "paced"],
                  lambda line: "round" in line and "scene fps" in line)
    peers = [Party([sys.executable, os.path.abspath(__file__), "--peer", name, "--quads", str(args.quads),
                    "--frames", str(args.frames)], lambda line: line.strip() == "ready")
             for name in ("pygame", "pyglet")]

    def figures(line):
        try:
            fps, cpu = map(float, line.split())
            return fps, cpu
        except ValueError:
            return None

    print(f"{'round':>5} {'scene':>8} {'one-call':>9} {'pygame':>8} {'pyglet':>8}   (fps)"
          f"   {'scene':>7} {'pygame':>7} {'pyglet':>7}   (CPU ms a frame, every thread)")
    fps_rows, cpu_rows = [], []
    for r in range(args.rounds):
        m = scene.round(scene_row.match)
        peer = [p.round(figures) for p in peers]
        fps_rows.append((float(m.group(2)), float(m.group(3))) + tuple(f for f, _ in peer))
        cpu_rows.append((float(m.group(4)),) + tuple(c for _, c in peer))
        print(f"{r + 1:>5} " + " ".join(f"{v:8.1f}" for v in fps_rows[-1]) + "        "
              + " ".join(f"{v:7.2f}" for v in cpu_rows[-1]), flush=True)
    for party in [scene] + peers:
        party.close()
    fps = [statistics.median(c) for c in zip(*fps_rows)]
    cpu = [statistics.median(c) for c in zip(*cpu_rows)]
    print("median " + " ".join(f"{v:8.1f}" for v in fps) + "        " + " ".join(f"{v:7.2f}" for v in cpu))
    print(f"scene / one-draw-call loop: {fps[0] / fps[1]:.2f}")
    what = f"{args.quads} blended 16x16 quads a frame, scene vs "
    for i, name in ((1, "pygame"), (2, "pyglet")):
        print(f"scene / {name}: {fps[0] / fps[i + 1]:.2f} in frames per second, {cpu[0] / cpu[i]:.2f} in CPU time a frame")
        print(f"FIGURE | {what}{name} (own process) | {fps[0]:.1f} fps | {fps[i + 1]:.1f} fps | {fps[0] / fps[i + 1]:.2f}")
        print(f"FIGURE | {what}{name}, CPU time a frame of every thread (own process) | {cpu[0]:.2f} ms | "
              f"{cpu[i]:.2f} ms | {cpu[0] / cpu[i]:.2f}")


if __name__ == "__main__":
    main()
