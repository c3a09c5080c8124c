"""The files the game reads, one of each kind, every name holding the byte 0xFF: written loose
(under loose/) by the start script and packed (under packed/) into pak0.pak by prepare.py, as
{name as bytes: bytes}. name(where, kind) is the name a script gives for it, as os.fsdecode
makes it."""
import os
import shutil
import subprocess
import tempfile

import bitmapfont
import blockfile
import effectfile
import make_game_assets
import modelfile
import staticmesh
import tga

# Where each kind lies, "%s" standing for loose or packed: a font is named by its stem under fonts/.
PATHS = {
    "xml": b"%s/\xff-reader.xml",
    "text": b"%s/\xff-texts.txt",
    "texture": b"%s/\xff-texture.tga",
    "sound": b"%s/\xff-sound.ogg",
    "model": b"%s/\xff-model.mdl",
    "anim": b"%s/\xff-anim.anm",
    "sprite": b"%s/\xff-sprite.tga",
    "mesh": b"%s/\xff-mesh.stm",
    "effect": b"%s/\xff-effect.efc",
    "style": b"%s/\xff-style.css",
    "entities": b"%s/\xff-entities.blk",
    "font": b"fonts/\xff-%s.fnt",
}
# Files every kind shares, under plain names: a font's page, a static mesh's texture.
FONT = bitmapfont.Font("fontpage", 1)
SHARED = {b"fonts/fontpage_0.tga": tga.encode_tga(FONT.page, bits=32, origin="bottom"),
          b"textures/crate.tga": tga.encode_tga(staticmesh.crate_texture())}


def path(where, kind):
    return PATHS[kind] % where.encode("ascii")


def name(where, kind):
    """The name a script gives: a texture's without its extension, a font's its stem alone."""
    name = path(where, kind)
    if kind == "texture":
        name = name[:-len(b".tga")]
    elif kind == "font":
        name = name[len(b"fonts/"):-len(b".fnt")]
    return os.fsdecode(name)


BONES = [modelfile.Bone("hip", -1, (0, 0, 1)), modelfile.Bone("leg", 0, (0, 0, -0.5))]


def model():
    meshes = []
    for label in ("a", "b"):
        mesh = modelfile.Mesh(label, material=0)
        a = mesh.add_vertex(0, 0, [(0, 1.0)], (0, 0, 1), (0, 0, 1))
        b = mesh.add_vertex(1, 0, [(1, 1.0)], (1, 0, 1), (0, 0, 1))
        c = mesh.add_vertex(0, 1, [(0, 0.5), (1, 0.5)], (0, 1, 1), (0, 0, 1))
        mesh.triangles.append((a, b, c))
        meshes.append(mesh)
    skin = [("skin", tga.encode_tga(tga.solid(2, 2, (200, 30, 30)), 24))]
    return modelfile.model_file(BONES, skin, meshes).encode()


def effect():
    mesh = effectfile.Mesh("m")
    for f in range(3):
        mesh.add_frame([effectfile.vertex((f, 0, 0)), effectfile.vertex((f, 1, 0)), effectfile.vertex((f, 0, 1))])
    mesh.triangles = [(0, 1, 2)]
    return effectfile.effect_file([mesh]).encode()


def sound():
    """Half a second of a tone, as Ogg Vorbis: sox writes it (tools/install-deps.sh installs it)."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "tone.ogg")
        subprocess.run(["sox", "-n", "-r", "22050", "-c", "1", out, "synth", "0.5", "sine", "440"], check=True)
        with open(out, "rb") as f:
            return f.read()


def files(where):
    """{name as bytes: bytes} of every kind, under where."""
    made = {
        "xml": b'<root kind="xml"><child/></root>',
        "text": b"*KEY\nfound\n",
        "texture": tga.encode_tga(tga.solid(8, 4, (0, 200, 0))),
        "sound": sound() if shutil.which("sox") else b"",
        "model": model(),
        "anim": modelfile.anim_file(BONES, 30, 10, lambda f, b: {"position": (0, 0, 1 + f * 0.1)} if b == 0 else {}).encode(),
        "sprite": make_game_assets.coin_sprite(),
        "mesh": staticmesh.crate().encode(),
        "effect": effect(),
        "style": b"#probe { width: 77; height: 33; }\n",
        "entities": blockfile.entity_file([blockfile.entity_tree("core", "Box")]).encode(),
        "font": FONT.descriptor().encode("ascii"),
    }
    return {path(where, kind): data for kind, data in made.items()}
