#!/usr/bin/python3.11
"""Checks the asset writers of tools/assets: the bytes they write are the formats the engine
reads. Run by CTest with one test group per run:  asset_tools_test.py TgaTest
LM_SOURCE_DIR and LM_BUILD_DIR name the tree and the build (CTest sets them)."""
# Sections:
#   running the tools
#   textures
#   bitmap fonts
#   block files
#   game assets
#   model files
#   sprites and meshes
#   packages and one-bit images
import hashlib
import io
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.environ.get("LM_SOURCE_DIR", os.path.normpath(os.path.join(HERE, "..", "..")))
BUILD_DIR = os.environ.get("LM_BUILD_DIR", os.path.join(SOURCE_DIR, "build"))
TOOLS = os.path.join(SOURCE_DIR, "tools", "assets")
sys.path.insert(0, TOOLS)

import bitmapfont  # noqa: E402
import blockfile  # noqa: E402
import make_game_assets  # noqa: E402
import modelfile  # noqa: E402
import package  # noqa: E402
import png  # noqa: E402
import staticmesh  # noqa: E402
import tga  # noqa: E402


# --- running the tools ----------------------------------------------------------------------------
def run_tool(script, *args):
    return subprocess.run([sys.executable, "-B", os.path.join(TOOLS, script)] + list(args),
                          capture_output=True, text=True, check=True)


def tga_header(data):
    keys = ("id_len", "cmap_type", "type", "cmap_first", "cmap_len", "cmap_bits",
            "x0", "y0", "width", "height", "bits", "descriptor")
    return dict(zip(keys, struct.unpack_from("<BBBHHBHHHHBB", data)))


# --- textures -------------------------------------------------------------------------------------
class TgaTest(unittest.TestCase):
    # Four pixels that differ in every channel: (x, y) -> RGBA.
    PIXELS = {(0, 0): (10, 20, 30, 40), (1, 0): (50, 60, 70, 80),
              (0, 1): (90, 100, 110, 120), (1, 1): (130, 140, 150, 160)}

    def image(self):
        image = tga.Image(2, 2)
        for (x, y), color in self.PIXELS.items():
            image.set(x, y, color)
        return image

    def test_headers(self):
        cases = [  # bits, origin, image type, descriptor
            (32, "top", 2, 0x28), (32, "bottom", 2, 0x08),
            (24, "top", 2, 0x20), (24, "bottom", 2, 0x00),
            (8, "top", 3, 0x20), (8, "bottom", 3, 0x00)]
        for bits, origin, image_type, descriptor in cases:
            with self.subTest(bits=bits, origin=origin):
                data = tga.encode_tga(tga.Image(3, 5), bits, origin)
                h = tga_header(data)
                self.assertEqual((h["id_len"], h["cmap_type"], h["type"]), (0, 0, image_type))
                self.assertEqual((h["cmap_first"], h["cmap_len"], h["cmap_bits"]), (0, 0, 0))
                self.assertEqual((h["x0"], h["y0"], h["width"], h["height"]), (0, 0, 3, 5))
                self.assertEqual((h["bits"], h["descriptor"]), (bits, descriptor))
                self.assertEqual(len(data), 18 + 3 * 5 * bits // 8)

    def test_pixel_bytes_follow_channel_order_and_row_order(self):
        image = self.image()
        top = tga.encode_tga(image, 32, "top")[18:]
        self.assertEqual(top, bytes([30, 20, 10, 40, 70, 60, 50, 80,
                                     110, 100, 90, 120, 150, 140, 130, 160]))
        bottom = tga.encode_tga(image, 32, "bottom")[18:]
        self.assertEqual(bottom, top[8:] + top[:8])
        self.assertEqual(tga.encode_tga(image, 24, "top")[18:],
                         bytes([30, 20, 10, 70, 60, 50, 110, 100, 90, 150, 140, 130]))
        self.assertEqual(tga.encode_tga(image, 8, "bottom")[18:], bytes([90, 130, 10, 50]))

    def test_decode_reads_back_every_form(self):
        image = self.image()
        for bits in (32, 24, 8):
            for origin in tga.ORIGINS:
                with self.subTest(bits=bits, origin=origin):
                    back = tga.decode_tga(tga.encode_tga(image, bits, origin))
                    for (x, y), (r, g, b, a) in self.PIXELS.items():
                        want = {32: (r, g, b, a), 24: (r, g, b, 255), 8: (r, r, r, 255)}[bits]
                        self.assertEqual(back.get(x, y), want)

    def test_bad_input_is_refused(self):
        for w, h in ((0, 4), (4, 0), (70000, 1)):
            with self.assertRaises(ValueError):
                tga.Image(w, h)
        with self.assertRaises(ValueError):
            tga.encode_tga(tga.Image(1, 1), bits=16)
        with self.assertRaises(ValueError):
            tga.encode_tga(tga.Image(1, 1), origin="left")
        with self.assertRaises(ValueError):
            tga.Image(1, 1).set(0, 0, (256, 0, 0))
        with self.assertRaises(ValueError):
            tga.decode_tga(tga.encode_tga(tga.Image(4, 4))[:40])

    def test_patterns(self):
        checker = tga.checker(16, 16, 4, (255, 255, 255), (0, 0, 0))
        self.assertEqual(checker.get(0, 0), (255, 255, 255, 255))
        self.assertEqual(checker.get(4, 0), (0, 0, 0, 255))
        self.assertEqual(checker.get(4, 4), (255, 255, 255, 255))
        self.assertEqual(checker.get(15, 11), (0, 0, 0, 255))

        gradient = tga.gradient(2, 5, (0, 0, 0, 0), (200, 100, 40, 255))
        self.assertEqual(gradient.get(1, 0), (0, 0, 0, 0))
        self.assertEqual(gradient.get(1, 2), (100, 50, 20, 128))
        self.assertEqual(gradient.get(0, 4), (200, 100, 40, 255))
        across = tga.gradient(3, 1, (0, 0, 0), (255, 255, 255), vertical=False)
        self.assertEqual(across.get(2, 0), (255, 255, 255, 255))

        pattern = tga.test_pattern(8, 8)
        red, green, blue, white = tga.TEST_QUADRANTS
        self.assertEqual([pattern.get(1, 1), pattern.get(6, 1), pattern.get(1, 6),
                          pattern.get(6, 6)], [red, green, blue, white])
        self.assertEqual(pattern.get(7, 0), (128, 128, 128, 128))
        self.assertEqual(tga.solid(2, 2, (1, 2, 3)).get(1, 1), (1, 2, 3, 255))

    def test_command_line_writes_a_pattern(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "p.tga")
            run_tool("tga.py", "pattern", "test", out, "8", "4", "--bits", "24", "--origin", "top")
            with open(out, "rb") as f:
                data = f.read()
        h = tga_header(data)
        self.assertEqual((h["width"], h["height"], h["bits"], h["descriptor"]), (8, 4, 24, 0x20))
        self.assertEqual(tga.decode_tga(data).get(7, 3), (255, 255, 255, 255))


# --- bitmap fonts ---------------------------------------------------------------------------------
class BitmapFontTest(unittest.TestCase):
    CHAR_FIELDS = ("id", "x", "y", "width", "height", "xoffset", "yoffset", "xadvance", "page",
                   "chnl")
    # The face's codes, told apart from the writer: printable ASCII, Latin-1's upper half, and
    # the bytes 0x80-0x9F that Windows-1252 gives a character.
    CP1252_EXTRAS = [b for b in range(0x80, 0xA0) if bytes([b]).decode("cp1252", "ignore")]
    CODES = sorted(list(range(32, 127)) + list(range(160, 256)) + CP1252_EXTRAS)

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.fonts = {}
        for scale in (1, 2):
            out = os.path.join(cls.tmp.name, "x%d" % scale)
            run_tool("bitmapfont.py", out, "--name", "probe", "--scale", str(scale))
            root = ET.parse(os.path.join(out, "probe.fnt")).getroot()
            with open(os.path.join(out, "probe_0.tga"), "rb") as f:
                page = tga.decode_tga(f.read())
            cls.fonts[scale] = (root, page)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def chars(self, root):
        return {int(c.get("id")): {k: int(c.get(k)) for k in self.CHAR_FIELDS}
                for c in root.find("chars")}

    def test_descriptor_has_the_fields_the_engine_reads(self):
        for scale, (root, page) in self.fonts.items():
            with self.subTest(scale=scale):
                info, common = root.find("info"), root.find("common")
                self.assertEqual(int(info.get("size")), 8 * scale)
                self.assertEqual(int(info.get("outline")), 0)
                self.assertEqual(int(common.get("lineHeight")), 10 * scale)
                self.assertEqual(int(common.get("base")), 7 * scale)
                self.assertEqual((int(common.get("scaleW")), int(common.get("scaleH"))),
                                 (page.width, page.height))
                pages = list(root.find("pages"))
                self.assertEqual([(p.get("id"), p.get("file")) for p in pages],
                                 [("0", "probe_0.tga")])
                chars = self.chars(root)
                self.assertEqual(len(self.CP1252_EXTRAS), 27)
                self.assertEqual(sorted(chars), self.CODES)
                for code, c in chars.items():
                    self.assertEqual((c["width"], c["height"], c["xadvance"]),
                                     (8 * scale,) * 3)
                    self.assertEqual((c["xoffset"], c["yoffset"], c["page"]), (0, 0, 0))

    def test_values_avoid_what_the_engine_reader_cannot_decode(self):
        # The engine's XML reader knows no entity references and only double quotes.
        with tempfile.TemporaryDirectory() as tmp:
            run_tool("bitmapfont.py", tmp)
            with open(os.path.join(tmp, "system.fnt"), encoding="ascii") as f:
                text = f.read()
        self.assertNotIn("&", text)
        self.assertNotIn("'", text)
        for element in ET.fromstring(text).iter():
            for value in element.attrib.values():
                self.assertFalse(set(value) & set('<>"'), value)

    def test_glyph_cells_are_inside_the_page_and_apart(self):
        for scale, (root, page) in self.fonts.items():
            cells = []
            for c in self.chars(root).values():
                self.assertGreaterEqual(min(c["x"], c["y"]), 1)
                self.assertLessEqual(c["x"] + c["width"] + 1, page.width)
                self.assertLessEqual(c["y"] + c["height"] + 1, page.height)
                cells.append((c["x"], c["y"], c["width"], c["height"]))
            for i, (x, y, w, h) in enumerate(cells):
                for x2, y2, w2, h2 in cells[i + 1:]:
                    apart = x + w < x2 or x2 + w2 < x or y + h < y2 or y2 + h2 < y
                    self.assertTrue(apart, "cells touch: %r %r" % ((x, y), (x2, y2)))

    def test_page_pixels_are_the_glyphs_in_white(self):
        for scale, (root, page) in self.fonts.items():
            chars = self.chars(root)
            inked = 0
            for code in (ord("A"), ord("g"), ord("~"), ord(" "), 0xE9, 0xC4, 0x80, 0x94, 0xFF):
                c = chars[code]
                rows = bitmapfont.glyph_rows(code)
                for y in range(c["height"]):
                    for x in range(c["width"]):
                        bit = rows[y // scale] >> (x // scale) & 1
                        pixel = page.get(c["x"] + x, c["y"] + y)
                        self.assertEqual(pixel, (255, 255, 255, 255 if bit else 0),
                                         "%r at %d,%d" % (chr(code), x, y))
            for x in range(page.width):
                for y in range(page.height):
                    r, g, b, a = page.get(x, y)
                    self.assertEqual((r, g, b), (255, 255, 255))
                    inked += a == 255
            total = sum(bin(v).count("1") for code in self.CODES
                        for v in bitmapfont.glyph_rows(code))
            self.assertEqual(inked, total * scale * scale)  # nothing outside the cells

    def test_glyph_table_is_legible(self):
        # Every visible character has ink and no two characters look alike; the spaces are
        # empty.
        seen = {}
        for code in self.CODES:
            if code in (32, 0xA0):
                self.assertFalse(any(bitmapfont.glyph_rows(code)), hex(code))
                continue
            name = bytes([code]).decode("cp1252")
            rows = tuple(bitmapfont.glyph_rows(code))
            self.assertTrue(any(rows), name)
            self.assertFalse(rows in seen, "%r looks like %r" % (name, seen.get(rows)))
            seen[rows] = name

    def test_ascii_cells_keep_their_places(self):
        # The ASCII glyphs are the ones every text was drawn with before the face grew (their
        # rows' digest), and stand where they always stood, sixteen to a row from the page's
        # corner, so the texts the pixel tests draw sample the same texels.
        rows = bytes(v for code in range(32, 127) for v in bitmapfont.glyph_rows(code))
        self.assertEqual(hashlib.sha256(rows).hexdigest(),
                         "028050a3eaf7597f298b733d7c30d420265dc641ffe1405ce3d097de00d703d3",
                         "an ASCII glyph is not the one the texts were drawn with")
        for scale, (root, page) in self.fonts.items():
            pitch = 8 * scale + 2
            chars = self.chars(root)
            for code in range(32, 127):
                i = code - 32
                self.assertEqual((chars[code]["x"], chars[code]["y"]),
                                 (i % 16 * pitch + 1, i // 16 * pitch + 1), chr(code))
            self.assertEqual(page.width, {1: 256, 2: 512}[scale])

    def test_accented_words_take_a_glyph_a_character(self):
        # Each character is written at the code its Windows-1252 byte has, which is where
        # the engine looks for it; an accented letter shows its base letter's lower rows.
        _, page = self.fonts[1]
        chars = self.chars(self.fonts[1][0])
        for word in ("Difícil", "Lautstärke", "¿Jugar?", "Ñandú", "€ 5", "“quoted”", "‘Größe’ – …"):
            for ch in word:
                code = ch.encode("cp1252")[0]
                self.assertIn(code, chars, "%r of %r has no glyph" % (ch, word))
                self.assertEqual(bitmapfont.glyph_code(ch), code, ch)
        for accented, base in (("é", "e"), ("ä", "a"), ("ú", "u"), ("ñ", "n"), ("í", "i")):
            self.assertEqual(bitmapfont.glyph_rows(ord(accented))[2:], bitmapfont.glyph_rows(ord(base))[2:],
                             accented)
            self.assertNotEqual(bitmapfont.glyph_rows(ord(accented))[:2], [0, 0], accented)
        self.assertIsNone(bitmapfont.glyph_code("\u4e2d"), "a character beyond the face has no glyph")

    def test_page_material(self):
        font = bitmapfont.Font("title", 2)
        self.assertEqual(font.material_name, "fonts/title_0")
        entry = ET.fromstring(font.material_entry())
        self.assertEqual(entry.get("name"), "fonts/title_0")
        layer = entry.find("layer")
        self.assertEqual((layer.get("BLENDFUNC"), layer.get("MAP")), ("BLEND", "fonts/title_0"))

    def test_command_line_writes_a_test_game_font(self):
        with tempfile.TemporaryDirectory() as game:
            run_tool("bitmapfont.py", os.path.join(game, "fonts"),
                     "--materials", os.path.join(game, "materials", "materials.xml"))
            root = ET.parse(os.path.join(game, "materials", "materials.xml")).getroot()
            (material,) = list(root)
            self.assertEqual(material.get("name"), "fonts/system_0")
            self.assertTrue(os.path.isfile(os.path.join(game, "fonts", "system_0.tga")))
            self.assertTrue(os.path.isfile(os.path.join(game, "fonts", "system.fnt")))


# --- block files ----------------------------------------------------------------------------------
class BlockFileTest(unittest.TestCase):
    def walk(self, data, offset, end):
        """An independent reader: checks that every container's size is exactly the sum of
        its children's bytes; gives [(tag, size, children or payload)]."""
        blocks = []
        while offset < end:
            tag, size = struct.unpack_from("<4si", data, offset)
            offset += 8
            if size > 0:
                blocks.append((tag, size, data[offset:offset + size]))
                offset += size
            else:
                blocks.append((tag, size, self.walk(data, offset, offset - size)))
                offset -= size
        self.assertEqual(offset, end, "children overrun their container")
        return blocks

    def test_leaf_and_container_bytes(self):
        self.assertEqual(blockfile.leaf("RATE", b"\x1e\x00").encode(),
                         b"RATE" + struct.pack("<i", 2) + b"\x1e\x00")
        self.assertEqual(blockfile.container("MODL").encode(), b"MODL" + struct.pack("<i", 0))
        # Two leaves of four bytes each: twelve bytes per leaf, stored size -24.
        two = blockfile.container("ANIM", blockfile.leaf("A\0\0\0", b"1234"),
                                  blockfile.leaf("B\0\0\0", b"5678")).encode()
        self.assertEqual(struct.unpack_from("<4si", two), (b"ANIM", -24))
        self.assertEqual(len(two), 32)
        self.assertEqual(two[8:20], b"A\0\0\0" + struct.pack("<i", 4) + b"1234")

    def test_nested_sizes_add_up(self):
        deep = blockfile.container("ROOT",
                                   blockfile.leaf("NAME", blockfile.text("x")),
                                   blockfile.container("CHLD",
                                                       blockfile.container("CHLD"),
                                                       blockfile.leaf("DATA", bytes(7)),
                                                       blockfile.container("CHLD",
                                                                           blockfile.leaf("ONE ", b"\1"))),
                                   blockfile.leaf("TAIL", blockfile.int32(1, 2, 3)))
        data = deep.encode()
        tree = self.walk(data, 0, len(data))
        ((tag, size, kids),) = tree
        self.assertEqual((tag, -size), (b"ROOT", len(data) - 8))
        self.assertEqual([k[0] for k in kids], [b"NAME", b"CHLD", b"TAIL"])
        chld = kids[1]
        self.assertEqual([k[0] for k in chld[2]], [b"CHLD", b"DATA", b"CHLD"])
        self.assertEqual(chld[2][0][1], 0)  # empty container
        self.assertEqual(chld[1], -(8 + (8 + 7) + (8 + 8 + 1)))

    def test_parse_reads_back_and_refuses_cut_files(self):
        tree = blockfile.entity_tree("game.things", "Lantern",
                                     [blockfile.entity_tree("game.things", "Flame")])
        data = tree.encode()
        back, end = blockfile.parse(data + b"trailing bytes are not read")
        self.assertEqual(end, len(data))
        self.assertEqual(back.encode(), data)
        for cut in (4, 12, len(data) - 1):
            with self.assertRaises(ValueError):
                blockfile.parse(data[:cut])

    def test_bad_blocks_are_refused(self):
        for make in (lambda: blockfile.leaf("NAME", b""),
                     lambda: blockfile.leaf("TOOLONG", b"x"),
                     lambda: blockfile.Block("NAME", b"x", [blockfile.container("CHLD")])):
            with self.assertRaises(ValueError):
                make()

    def test_entity_tree_blocks(self):
        tree = blockfile.entity_tree("game.props", "Crate", [
            blockfile.entity_tree("game.props", "Lid"),
            blockfile.entity_tree("game.fx", "Smoke", [blockfile.entity_tree("game.fx", "Puff")])])
        self.assertEqual(tree.tag, b"CHLD")
        self.assertEqual([c.tag for c in tree.children], [b"NAME", b"PACK", b"CHLD", b"CHLD"])
        self.assertEqual(tree.find("NAME")[0].data, b"Crate\0")
        self.assertEqual(tree.find("PACK")[0].data, b"game.props\0")
        smoke = tree.find("CHLD")[1]
        self.assertEqual(smoke.find("NAME")[0].data, b"Smoke\0")
        self.assertEqual(smoke.find("CHLD")[0].find("NAME")[0].data, b"Puff\0")
        data = tree.encode()
        self.walk(data, 0, len(data))

    def test_entities_command_nests_outermost_first(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "tree.blk")
            run_tool("blockfile.py", "entities", out, "m1", "A", "m2", "B")
            root = blockfile.read(out)
            dump = run_tool("blockfile.py", "dump", out).stdout
        # The file's root stands for the scene: the first entity is its child.
        self.assertEqual((root.tag, root.find("NAME")), (b"ROOT", []))
        (first,) = root.find("CHLD")
        self.assertEqual(first.find("NAME")[0].data, b"A\0")
        self.assertEqual(first.find("CHLD")[0].find("PACK")[0].data, b"m2\0")
        self.assertIn("PACK 3:", dump)

    def test_sprite_file_trailer(self):
        frames = [blockfile.frame((32, 16), (0.0, 0.0, 0.5, 1.0), (1, 2, 31, 15), "f0")]
        prefix = b"image bytes"
        data = blockfile.sprite_file([("walk", 12, frames), ("idle", 1, [])], prefix)
        self.assertEqual(data[-4:], b"SPRT")
        (length,) = struct.unpack_from("<I", data, len(data) - 8)
        self.assertEqual(len(prefix) + length + 8, len(data))
        self.assertTrue(data.startswith(prefix))
        root, end = blockfile.parse(data[len(prefix):len(data) - 8])
        self.assertEqual((root.tag, end), (b"SPRT", length))
        walk, idle = root.find("ANIM")
        self.assertEqual(walk.find("NAME")[0].data, b"walk")  # exact length, no zero
        self.assertEqual(walk.find("RATE")[0].data, struct.pack("<h", 12))
        fram = walk.find("FRAM")[0]
        self.assertEqual(struct.unpack("<2i", fram.find("SIZE")[0].data), (32, 16))
        self.assertEqual(struct.unpack("<4f", fram.find("PACK")[0].data), (0.0, 0.0, 0.5, 1.0))
        self.assertEqual(struct.unpack("<4i", fram.find("RECT")[0].data), (1, 2, 31, 15))
        self.assertEqual(idle.find("FRAM"), [])


# --- game assets ----------------------------------------------------------------------------------
# The keyword tables of materials.xml: attribute -> accepted words (upper case).
FUNC = {"LESS", "EQUAL", "LESSEQUAL", "GREATER", "NOTEQUAL", "GREATEREQUAL", "ALWAYS"}
BLEND = {"ZERO", "ONE", "SRCCOLOR", "INVSRCCOLOR", "SRCALPHA", "INVSRCALPHA", "DESTALPHA",
         "INVDESTALPHA", "DESTCOLOR", "INVDESTCOLOR", "SRCALPHASAT", "BOTHSRCALPHA",
         "BOTHINVSRCALPHA"}
FILTER = {"NONE", "POINT", "LINEAR", "ANISOTROPIC", "FLATCUBIC", "GAUSSIANCUBIC"}
MATERIAL_KEYWORDS = {
    "RENDERPASS": {"SOLID", "ALPHA", "PLANARSHADOWS", "VOLUMESHADOWS", "SHADOWMAP", "TEXTURE",
                   "STENCIL1", "STENCIL2", "INTERFACE"},
    "CULLFACE": {"NONE", "FRONT", "BACK"},
    "COLORMASK": {"TRUE", "FALSE"}, "DEPTHMASK": {"TRUE", "FALSE"}, "DEPTHFUNC": FUNC,
    "STENCILPASS": {"KEEP", "ZERO", "REPLACE", "INCREMENT", "DECREMENT"},
    "STENCILFAIL": {"KEEP", "ZERO", "REPLACE", "INCREMENT", "DECREMENT"},
}
LAYER_KEYWORDS = {"ADDRESSING": {"REPEAT", "CLAMP"}, "MAGFILTER": FILTER, "MIPFILTER": FILTER,
                  "TCGEN": {"VERTEX", "ENVIRONMENT"}}
BLENDINGS = {"NONE", "BLEND", "MODULATE", "MODULATE2X", "ADD"}


class GameAssetsTest(unittest.TestCase):
    EXPECTED = ["fonts/system.fnt", "fonts/system_0.tga", "fonts/large.fnt", "fonts/large_0.tga",
                "textures/checker.tga", "textures/logo.tga", "textures/background.tga",
                "textures/testpattern.tga", "textures/amber.tga", "sprites/lantern.spr",
                "sprites/lantern.tga", "materials/materials.xml", "ui/frame.tga", "ui/panel.tga",
                "ui/button.tga", "ui/button_lit.tga", "models/hero.mdl", "anims/hero_idle.anm",
                "anims/hero_walk.anm", "anims/hero_wave.anm", "anims/hero_idle_walk.anm",
                "models/lantern.mdl", "effects/pulse.efc"]

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.out = cls.tmp.name
        cls.log = run_tool("make_game_assets.py", cls.out).stdout

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.out, name)

    def test_every_asset_is_written(self):
        for name in self.EXPECTED:
            self.assertTrue(os.path.isfile(self.path(name)), name)
        if make_game_assets.sox_writes_ogg():
            with open(self.path("sounds/click.ogg"), "rb") as f:
                self.assertEqual(f.read(4), b"OggS")
        elif not os.path.exists(self.path("sounds/click.ogg")):
            self.assertIn("skipped", self.log)

    def test_images_decode(self):
        for name in self.EXPECTED:
            if name.endswith(".tga"):
                with open(self.path(name), "rb") as f:
                    image = tga.decode_tga(f.read())
                self.assertGreater(image.width * image.height, 0, name)
        with open(self.path("textures/testpattern.tga"), "rb") as f:
            pattern = tga.decode_tga(f.read())
        self.assertEqual(pattern.get(0, pattern.height - 1), tga.TEST_QUADRANTS[2])
        with open(self.path("ui/frame.tga"), "rb") as f:
            frame = tga.decode_tga(f.read())
        # Reading order of the edge cells, sampled at their centres; the centre is clear.
        centres = [(8, 8), (24, 8), (40, 8), (8, 24), (40, 24), (8, 40), (24, 40), (40, 40)]
        self.assertEqual([frame.get(x, y) for x, y in centres], list(tga.FRAME_CELLS))
        self.assertEqual(frame.get(24, 24)[3], 0)
        self.assertEqual((frame.get(15, 15), frame.get(16, 16)), (tga.FRAME_CELLS[0], (0, 0, 0, 0)))

    def materials(self):
        root = ET.parse(self.path("materials/materials.xml")).getroot()
        return [m for m in root if m.tag.lower() == "material"]

    def test_materials_use_known_keywords_and_existing_textures(self):
        materials = self.materials()
        names = [m.get("name") for m in materials]
        self.assertEqual(len(names), len(set(names)))
        for m in materials:
            for attr, value in m.attrib.items():
                if attr in MATERIAL_KEYWORDS:
                    self.assertIn(value.upper(), MATERIAL_KEYWORDS[attr], (m.get("name"), attr))
                else:
                    self.assertIn(attr, ("name", "FLAGS", "SHADER", "ALPHAFUNC", "STENCILFUNC"))
            for layer in m:
                for attr, value in layer.attrib.items():
                    if attr == "BLENDFUNC":
                        words = value.split(" ")
                        self.assertTrue(len(words) == 1 and value.upper() in BLENDINGS or
                                        len(words) == 2 and {w.upper() for w in words} <= BLEND,
                                        value)
                    elif attr == "MAP":
                        if os.path.isfile(self.path(value + ".tga")):
                            continue
                        # Else an image a model file embeds: MODEL/NAME is the TXTR block NAME
                        # of MODEL.mdl, and only its own material names it.
                        self.assertEqual(value, m.get("name"))
                        model, _, name = value.rpartition("/")
                        with open(self.path(model + ".mdl"), "rb") as f:
                            embedded = dict(modelfile.read_model(f.read())["materials"])
                        self.assertIsNotNone(embedded.get(name), value)
                    else:
                        self.assertIn(value.upper(), LAYER_KEYWORDS[attr], (attr, value))

    def test_font_pages_have_their_materials(self):
        names = {m.get("name") for m in self.materials()}
        for fnt in ("fonts/system.fnt", "fonts/large.fnt"):
            root = ET.parse(self.path(fnt)).getroot()
            for page in root.find("pages"):
                # The engine asks for "fonts/" + the page file without its extension.
                material = "fonts/" + page.get("file").rsplit(".", 1)[0]
                self.assertIn(material, names)
                self.assertTrue(os.path.isfile(self.path(material + ".tga")))

    def test_sprite_names_its_texture(self):
        with open(self.path("sprites/lantern.spr"), "rb") as f:
            data = f.read()
        (length,) = struct.unpack_from("<I", data, len(data) - 8)
        root, _ = blockfile.parse(data[len(data) - 8 - length:len(data) - 8])
        (anim,) = root.find("ANIM")
        self.assertEqual(anim.find("NAME")[0].data, b"flicker")
        self.assertEqual(len(anim.find("FRAM")), 4)
        self.assertIn("sprites/lantern", {m.get("name") for m in self.materials()})

    def test_the_demo_titles_draw_in_every_language(self):
        # The title scene shows "*Title" of language/LANG/menu.txt in the large font: every
        # character of it has a glyph there, taken as the engine takes it (its code up to
        # 0xFF, else its Windows-1252 byte).
        root = ET.parse(self.path("fonts/large.fnt")).getroot()
        glyphs = {int(c.get("id")) for c in root.find("chars")}
        titles = {}
        for language in ("en", "de", "es"):
            with open(os.path.join(SOURCE_DIR, "game", "language", language, "menu.txt"), encoding="utf-8") as f:
                lines = [line.strip() for line in f]
            titles[language] = lines[lines.index("*Title") + 1]
            for ch in titles[language]:
                byte = ch.encode("cp1252", "ignore")
                code = ord(ch) if ord(ch) <= 0xFF else byte[0] if byte else None
                self.assertIn(code, glyphs, "%s: %r has no glyph in the large font" % (language, ch))
        self.assertEqual(titles["en"], "Lanternmoor")
        self.assertTrue(any(ord(ch) > 0x7F for ch in titles["de"] + titles["es"]), titles)

    def test_build_lays_out_the_game_folder(self):
        # What the game_assets target leaves in the build tree for tools/run.sh.
        for folder in ("game-assets", "game"):
            for name in self.EXPECTED:
                built = os.path.join(BUILD_DIR, folder, name)
                self.assertTrue(os.path.isfile(built), built)
        with open(os.path.join(BUILD_DIR, "game", "fonts", "system.fnt"), "rb") as f:
            built = f.read()
        with open(self.path("fonts/system.fnt"), "rb") as f:
            self.assertEqual(built, f.read())
        source_game = os.path.join(SOURCE_DIR, "game")
        for dirpath, _, files in os.walk(source_game):
            for name in files:
                rel = os.path.relpath(os.path.join(dirpath, name), source_game)
                if "__pycache__" not in rel:
                    self.assertTrue(os.path.isfile(os.path.join(BUILD_DIR, "game", rel)), rel)
        self.assertFalse(os.path.exists(os.path.join(source_game, "generated")))


# --- model files ----------------------------------------------------------------------------------
class ModelFileTest(unittest.TestCase):
    """modelfile.py's MODL and ANIM writers, and the demo character read back."""

    def test_model_blocks_and_bone_space(self):
        bones = [modelfile.Bone("root", -1, (0, 0, 1.5)),
                 modelfile.Bone("arm", 0, (1, 0, 0), modelfile.axis_angle((0, 0, 1), 90))]
        mesh = modelfile.Mesh("body", material=1, flags=1, colours=[0xFF00FF00])
        a = mesh.add_vertex(0.5, 0.25, [(0, 1.0)], (0, 0, 2), (0, 0, 1))
        b = mesh.add_vertex(0, 1, [(0, 0.5), (1, 0.5)], (1, 1, 1.5), (1, 0, 0))
        mesh.triangles.append((a, b, a))
        data = modelfile.model_file(bones, [("first", None), ("skin", b"IMG")], [mesh]).encode()
        root = blockfile.parse(data)[0]
        self.assertEqual([c.tag for c in root.children], [b"BONE", b"TXTR", b"TXTR", b"GEOM"])
        self.assertEqual(len(root.children[0].data), 2 * 80)
        model = modelfile.read_model(data)
        self.assertEqual([b["key"] for b in model["bones"]], [0, 1], "a model's keys are its slots")
        self.assertEqual(model["bones"][1]["parent"], 0)
        self.assertEqual(model["materials"], [("first", None), ("skin", b"IMG")])
        m = model["meshes"][0]
        self.assertEqual((m["name"], m["material"], m["triangles"]), ("body", 1, [(0, 1, 0)]))
        self.assertEqual(m["vertices"], [(0.5, 0.25, 0, 1), (0.0, 1.0, 1, 2)])
        # (0, 0, 2) is 0.5 above the root; (1, 1, 1.5) is 1 along the turned arm's own x.
        self.assertEqual(m["weights"][0][:3], (0.0, 0.0, 0.5))
        arm_point = m["weights"][2]
        for got, want in zip(arm_point[:3], (1.0, 0.0, 0.0)):
            self.assertAlmostEqual(got, want, places=6)
        for got, want in zip(arm_point[3:6], (0.0, -1.0, 0.0)):
            self.assertAlmostEqual(got, want, places=6)
        self.assertEqual(arm_point[6:], (1, 0.5))
        geom = root.children[3].children[0]
        self.assertEqual(geom.find("FLAG")[0].data, struct.pack("<i", 1))
        self.assertEqual(geom.find("VCLR")[0].data, struct.pack("<I", 0xFF00FF00))

    def test_animation_keys_are_frame_major_and_packed_rotations_read_back(self):
        bones = [modelfile.Bone("a"), modelfile.Bone("b", 0), modelfile.Bone("c", 1)]
        turn = modelfile.axis_angle((1, 0, 0), 30)

        def keys(f, b):
            return [{"position": (f, 0, 0), "scale": (1, 1, f + 1)}, {"rotation": turn}, {}][b]
        for packed in (False, True):
            anim = modelfile.read_anim(modelfile.anim_file(bones, 24, 3, keys, packed).encode())
            self.assertEqual((anim["rate"], anim["frames"], anim["flags"]), (24, 3, [5, 2, 0]))
            self.assertEqual(anim["positions"], [(0, 0, 0), (1, 0, 0), (2, 0, 0)])
            self.assertEqual(anim["scales"][2], (1, 1, 3))
            self.assertEqual(anim["packed"], packed)
            self.assertEqual(len(anim["rotations"]), 3)
            for got, want in zip(anim["rotations"][1], turn):
                self.assertAlmostEqual(got, want, delta=1 / 32767 if packed else 1e-7)
            self.assertEqual([b["key"] & 0xFFFFFFFF for b in anim["bones"]],
                             [modelfile.djb2(n) for n in "abc"])
        self.assertEqual(modelfile.djb2("hips"), 2090329209)


class HeroTest(unittest.TestCase):
    """The demo character as make_game_assets.py writes it."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        run_tool("make_game_assets.py", cls.tmp.name)

        def read(name):
            with open(os.path.join(cls.tmp.name, name), "rb") as f:
                return f.read()
        cls.model = modelfile.read_model(read("models/hero.mdl"))
        cls.idle = modelfile.read_anim(read("anims/hero_idle.anm"))
        cls.walk = modelfile.read_anim(read("anims/hero_walk.anm"))

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_skeleton_and_skin(self):
        bones = self.model["bones"]
        self.assertEqual(len(bones), 8)
        for i, b in enumerate(bones):
            self.assertLess(b["parent"], i, "parents come first")
        self.assertEqual(len(self.model["materials"]), 1)
        name, image = self.model["materials"][0]
        self.assertEqual(name, "skin")
        decoded = tga.decode_tga(image)
        self.assertEqual((decoded.width, decoded.height), (16, 16))
        self.assertEqual(len({decoded.get(x, y) for x in range(16) for y in range(16)}), 4)

    def test_vertices_bind_to_at_most_three_bones_and_joints_to_two(self):
        mesh = self.model["meshes"][0]
        self.assertEqual(mesh["material"], 0)
        counts = [v[3] for v in mesh["vertices"]]
        self.assertLessEqual(max(counts), 3)
        self.assertIn(2, counts, "joint vertices are shared by two bones")
        for u, v, first, count in mesh["vertices"]:
            self.assertLessEqual(first + count, len(mesh["weights"]))
            self.assertAlmostEqual(sum(w[7] for w in mesh["weights"][first:first + count]), 1.0, places=6)
        n = len(mesh["vertices"])
        self.assertTrue(all(i < n for t in mesh["triangles"] for i in t))
        self.assertTrue(all(0 <= w[6] < 8 for w in mesh["weights"]))

    def test_animations_move_the_models_bones_with_complete_tracks(self):
        names = [b["name"] for b in self.model["bones"]]
        for anim, packed, kinds in ((self.idle, True, ("rotations", "scales")),
                                    (self.walk, False, ("rotations", "positions"))):
            self.assertEqual([b["name"] for b in anim["bones"]], names)
            self.assertEqual(anim["packed"], packed)
            self.assertEqual(len(anim["flags"]), len(names))
            bits = {"positions": 1, "rotations": 2, "scales": 4}
            for kind, bit in bits.items():
                tracks = sum(1 for f in anim["flags"] if f & bit)
                self.assertEqual(len(anim[kind]), anim["frames"] * tracks, kind)
                self.assertEqual(tracks > 0, kind in kinds, kind)
            self.assertEqual(anim["rate"], 30)
        # The idle breathes: the chest's scale changes over the loop.
        self.assertNotEqual(self.idle["scales"][0], self.idle["scales"][self.idle["frames"] // 2])
        # The walk bobs: the hips' height changes.
        heights = {round(p[2], 4) for p in self.walk["positions"]}
        self.assertGreater(len(heights), 2)


# --- sprites and meshes ---------------------------------------------------------------------------
class SpritesAndMeshesTest(unittest.TestCase):
    """The coin sprite, the level's static meshes and their writers, read back."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.out = cls.tmp.name
        run_tool("make_game_assets.py", cls.out)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def read(self, name):
        with open(os.path.join(self.out, name), "rb") as f:
            return f.read()

    def test_coin_is_an_image_with_its_sprite_tree_appended(self):
        data = self.read("sprites/coin.tga")
        self.assertEqual(data[-4:], b"SPRT")
        (length,) = struct.unpack_from("<I", data, len(data) - 8)
        image = tga.decode_tga(data[:len(data) - 8 - length])
        self.assertEqual((image.width, image.height), (64, 16))
        root, end = blockfile.parse(data[len(data) - 8 - length:len(data) - 8])
        self.assertEqual(end, length)
        anims = {a.find("NAME")[0].data: a for a in root.find("ANIM")}
        self.assertEqual(sorted(anims), [b"flash", b"spin"])
        self.assertEqual(root.find("ANIM")[0].find("NAME")[0].data, b"spin", "spin is the default")
        for anim in anims.values():
            frames = anim.find("FRAM")
            self.assertEqual(len(frames), 4)
            for fr in frames:
                self.assertEqual(struct.unpack("<2i", fr.find("SIZE")[0].data), (16, 16))
                left, top, right, bottom = struct.unpack("<4f", fr.find("PACK")[0].data)
                self.assertAlmostEqual(right - left, 0.25)
                self.assertEqual((top, bottom), (0.0, 1.0))
        # The flash frame is lit where the spin frames are gold.
        self.assertGreater(sum(image.get(48 + 8, 8)[:3]), sum(image.get(8, 8)[:3]))
        self.assertEqual(image.get(0, 0)[3], 0, "transparent corners")

    def test_floor_and_crate_read_back(self):
        floor = staticmesh.read_static_mesh(self.read("level/floor.stm"))
        self.assertEqual(floor["materials"], ["checker"])
        self.assertEqual(len(floor["lightmaps"]), 1)
        (meshes,) = floor["geometries"]
        (mesh,) = meshes
        self.assertEqual((mesh["material"], mesh["lightmap"]), (0, 0))
        self.assertEqual(len(mesh["vertices"]), 4)
        self.assertEqual(mesh["triangles"], [(0, 2, 1), (0, 3, 2)])
        for v in mesh["vertices"]:
            self.assertEqual(v[2], 0.0, "the floor lies at z 0")
            self.assertEqual(v[3:6], (0.0, 0.0, 1.0), "facing up")
        # The light map is brighter under a lantern than in a corner.
        light = tga.decode_tga(floor["lightmaps"][0])
        middle, corner = light.get(light.width // 2, light.height // 2), light.get(0, 0)
        self.assertGreater(sum(middle[:3]), sum(corner[:3]) + 100)

        crate = staticmesh.read_static_mesh(self.read("level/crate.stm"))
        self.assertEqual(crate["materials"], ["crate"])
        (faces,) = crate["geometries"]
        self.assertEqual(len(faces), 5)
        for face in faces:
            # One crate at its origin: the scene places each crate entity, and each entity's
            # bounding box (the navigation grid's obstacle) covers that crate alone.
            self.assertEqual(face["matrices"], [staticmesh.IDENTITY])
            for v in face["vertices"]:
                self.assertLessEqual(max(abs(v[0]), abs(v[1])), 16.0)
        tga.decode_tga(self.read("textures/crate.tga"))

        # The cart: one mesh of six boxes in the crates' planks, standing on the floor.
        cart = staticmesh.read_static_mesh(self.read("level/cart.stm"))
        self.assertEqual(cart["materials"], ["crate"])
        (meshes,) = cart["geometries"]
        (mesh,) = meshes
        self.assertEqual((len(mesh["vertices"]), len(mesh["triangles"])), (6 * 5 * 4, 6 * 5 * 2))
        self.assertEqual(min(v[2] for v in mesh["vertices"]), 0.0, "the wheels stand on the floor")

    def test_triangles_face_their_normals(self):
        # The renderer culls by winding, Direct3D's way: a front face runs clockwise seen from
        # the tip of its normal.
        for name in ("level/floor.stm", "level/crate.stm", "level/cart.stm"):
            for meshes in staticmesh.read_static_mesh(self.read(name))["geometries"]:
                for mesh in meshes:
                    for t in mesh["triangles"]:
                        a, b, c = (mesh["vertices"][i][0:3] for i in t)
                        n = mesh["vertices"][t[0]][3:6]
                        u = [b[i] - a[i] for i in range(3)]
                        w = [c[i] - a[i] for i in range(3)]
                        cross = (u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0])
                        self.assertLess(sum(cross[i] * n[i] for i in range(3)), 0, name)

    def test_records_and_matrices_as_written(self):
        mesh = staticmesh.Mesh("m", material=1, lightmap=0, matrices=[staticmesh.translation(1, 2, 3)])
        mesh.add_vertex((1, 2, 3), (0, 0, 1), (0.5, 0.25), (0.75, 1), colour=0x80402010)
        mesh.triangles.append((0, 0, 0))
        data = staticmesh.static_mesh_file([b"L"], [("a", None), ("b", b"IMG")], [[mesh]]).encode()
        info = staticmesh.read_static_mesh(data)
        self.assertEqual(info["materials"], ["a", "b"])
        (m,) = info["geometries"][0]
        self.assertEqual(m["vertices"][0], (1.0, 2.0, 3.0, 0.0, 0.0, 1.0, 0x80402010, 0.5, 0.25, 0.75, 1.0))
        self.assertEqual(m["matrices"][0][12:15], (1.0, 2.0, 3.0))
        root = blockfile.parse(data)[0]
        vrtx = root.find("GEOM")[0].find("MESH")[0].find("VRTX")[0]
        self.assertEqual(len(vrtx.data), 44)
        self.assertEqual(root.find("TXTR")[1].find("BTMP")[0].data, b"IMG")


# --- packages and one-bit images ------------------------------------------------------------------
class PackagesTest(unittest.TestCase):
    def test_members_read_back_through_zipfile(self):
        members = [package.stored("a.txt", b"alpha"), package.deflated("b/c.txt", b"lantern " * 100),
                   package.zeros("z.bin", (3 << 20) + 7)]
        with zipfile.ZipFile(io.BytesIO(package.build(members))) as z:
            self.assertEqual(z.namelist(), ["a.txt", "b/c.txt", "z.bin"])
            self.assertEqual(z.read("a.txt"), b"alpha")
            self.assertEqual(z.read("b/c.txt"), b"lantern " * 100)
            self.assertEqual(z.read("z.bin"), bytes((3 << 20) + 7))  # zipfile checks the CRC

    def test_zeros_take_a_thousandth_of_their_size(self):
        member = package.zeros("z.bin", 511 << 20)
        self.assertLess(len(member.packed), 600 << 10)
        self.assertEqual(member.size, 511 << 20)

    def test_zip64_counts_past_sixteen_bits(self):
        members = [package.stored("m/%d" % i, b"%d" % i) for i in range(65537)]
        data = package.build(members, zip64=True)
        self.assertEqual(struct.unpack_from("<HH", data, len(data) - 14), (0xFFFF, 0xFFFF))
        with zipfile.ZipFile(io.BytesIO(data)) as z:
            self.assertEqual(len(z.namelist()), 65537)
            self.assertEqual(z.read("m/65536"), b"65536")

    def test_claims_and_shared_headers_are_written_as_asked(self):
        claim = package.claiming("big.bin", b"junk", 250 << 20)
        twin = package.stored("b.txt", b"other")
        twin.local_of = 0
        data = package.build([package.stored("a.txt", b"first"), twin, claim])
        directory = struct.unpack_from("<I", data, len(data) - 6)[0]
        second = directory + 46 + len("a.txt")
        self.assertEqual(struct.unpack_from("<I", data, second + 42)[0], 0, "b.txt points at a.txt's header")
        with zipfile.ZipFile(io.BytesIO(data)) as z:
            self.assertEqual(z.getinfo("big.bin").file_size, 250 << 20)


class OneBitPngTest(unittest.TestCase):
    def test_rows_of_one_bit_and_a_broken_last_row(self):
        data = png.one_bit(20, 3, broken_last_row=True)
        self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
        width, height, depth, colour = struct.unpack_from(">IIBB", data, 16)
        self.assertEqual((width, height, depth, colour), (20, 3, 1, 0))
        length = struct.unpack_from(">I", data, 33)[0]
        rows = zlib.decompress(data[41:41 + length])
        self.assertEqual(rows, b"\x00" + bytes(3) + b"\x00" + bytes(3) + b"\x07" + bytes(3))
        self.assertLess(len(png.one_bit(16384, 15000)), 64 << 10)


if __name__ == "__main__":
    unittest.main()
