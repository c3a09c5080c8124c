#!/usr/bin/python3.11
"""Checks tools/assets/effectfile.py and the demo's pulse: the bytes are the EFCT layout the
engine reads (vertex records of 44 bytes, field by field), the writer refuses what the engine
would have to mend, and make_game_assets.py writes effects/pulse.efc with its material.
LM_SOURCE_DIR names the tree (CTest sets it)."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.environ.get("LM_SOURCE_DIR", os.path.normpath(os.path.join(HERE, "..", "..")))
TOOLS = os.path.join(SOURCE_DIR, "tools", "assets")
sys.path.insert(0, TOOLS)

import blockfile  # noqa: E402
import effectfile  # noqa: E402
import pulse  # noqa: E402
import tga  # noqa: E402


class EffectFileTest(unittest.TestCase):
    def test_vertex_record_layout(self):
        record = effectfile.vertex((1, 2, 3), 0x80112233, (0.25, 0.5), (4, 5, 6), (7, 8))
        self.assertEqual(len(record), 44)
        self.assertEqual(struct.unpack_from("<3f", record, 0), (1, 2, 3))
        self.assertEqual(struct.unpack_from("<3f", record, 12), (4, 5, 6))
        self.assertEqual(struct.unpack_from("<I", record, 24)[0], 0x80112233)
        self.assertEqual(struct.unpack_from("<2f", record, 28), (0.25, 0.5))
        self.assertEqual(struct.unpack_from("<2f", record, 36), (7, 8))

    def test_blocks_in_the_order_the_engine_needs(self):
        mesh = effectfile.Mesh("m", material=0)
        for f in range(3):
            mesh.add_frame([effectfile.vertex((f, 0, 0)), effectfile.vertex((f, 1, 0))])
        mesh.triangles = [(0, 1, 1)]
        root = effectfile.effect_file([mesh], rate=12, materials=[("ring", b"\x01\x02")])
        self.assertEqual([c.tag for c in root.children], [b"RATE", b"SIZE", b"TXTR", b"MESH"])
        (txtr,) = root.find("TXTR")
        self.assertEqual(txtr.find("NAME")[0].data, b"ring")
        self.assertEqual(txtr.find("BTMP")[0].data, b"\x01\x02")
        (m,) = root.find("MESH")
        self.assertEqual([c.tag for c in m.children], [b"TXID", b"FACE", b"NAME", b"VRTX"])
        self.assertEqual(len(m.find("VRTX")[0].data), 6 * 44)

        back = effectfile.read_effect(root.encode())
        self.assertEqual((back["rate"], back["frames"]), (12, 3))
        (read,) = back["meshes"]
        self.assertEqual((read["material"], read["name"], read["triangles"]), (0, "m", [(0, 1, 1)]))
        self.assertEqual([v[0] for v in read["vertices"]], [0, 0, 1, 1, 2, 2])

    def test_what_the_engine_would_mend_is_refused(self):
        short = effectfile.Mesh()
        short.add_frame([effectfile.vertex((0, 0, 0))])
        with self.assertRaises(ValueError):
            short.add_frame([])
        past = effectfile.Mesh()
        past.add_frame([effectfile.vertex((0, 0, 0))] * 2)
        past.triangles = [(0, 1, 2)]
        with self.assertRaises(ValueError):
            effectfile.effect_file([past])
        a, b = effectfile.Mesh(), effectfile.Mesh()
        a.add_frame([effectfile.vertex((0, 0, 0))])
        with self.assertRaises(ValueError):
            effectfile.effect_file([a, b])
        with self.assertRaises(ValueError):
            effectfile.read_effect(blockfile.container("MODL").encode())

    def test_dump(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "p.efc")
            pulse.pulse_effect().write(path)
            out = subprocess.run([sys.executable, "-B", os.path.join(TOOLS, "effectfile.py"), "dump", path],
                                 capture_output=True, text=True, check=True).stdout
        self.assertIn("frames: 12", out)
        self.assertIn("96 vertices a frame", out)


class PulseTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        subprocess.run([sys.executable, "-B", os.path.join(TOOLS, "make_game_assets.py"), cls.tmp.name],
                       capture_output=True, text=True, check=True)
        with open(os.path.join(cls.tmp.name, "effects", "pulse.efc"), "rb") as f:
            cls.effect = effectfile.read_effect(f.read())

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_a_ring_expanding_over_twelve_frames_while_it_fades(self):
        e = self.effect
        self.assertEqual(e["frames"], 12)
        (mesh,) = e["meshes"]
        self.assertEqual(mesh["frames"], 12)
        per_frame = len(mesh["vertices"]) // 12
        self.assertEqual(len(mesh["vertices"]), 12 * per_frame)
        self.assertLessEqual(per_frame, 2048)
        for t in mesh["triangles"]:
            self.assertTrue(all(i < per_frame for i in t))
        radii, alphas = [], []
        for f in range(12):
            frame = mesh["vertices"][f * per_frame:(f + 1) * per_frame]
            radii.append(max((v[0] ** 2 + v[1] ** 2) ** 0.5 for v in frame))
            alphas.append(frame[0][6] >> 24)
            self.assertTrue(all(v[2] == 0 for v in frame), "flat on z = 0")
            self.assertEqual(len({v[6] for v in frame}), 1, "one colour a frame")
        self.assertEqual(radii, sorted(radii))
        self.assertGreater(radii[-1], 2 * radii[0])
        self.assertEqual(alphas, sorted(alphas, reverse=True))
        self.assertEqual((alphas[0], alphas[-1]), (255, 0))

    def test_its_material_is_embedded_and_listed(self):
        (material,) = self.effect["materials"]
        name, image = material
        self.assertEqual(name, "ring")
        decoded = tga.decode_tga(image)
        self.assertGreater(decoded.width * decoded.height, 0)
        self.assertEqual(self.effect["meshes"][0]["material"], 0)
        root = ET.parse(os.path.join(self.tmp.name, "materials", "materials.xml")).getroot()
        (entry,) = [m for m in root if m.get("name") == "effects/pulse/ring"]
        self.assertEqual(entry.get("RENDERPASS"), "ALPHA")
        self.assertEqual(entry.get("DEPTHMASK"), "FALSE")
        self.assertEqual(entry[0].get("BLENDFUNC"), "ADD")


if __name__ == "__main__":
    unittest.main()
