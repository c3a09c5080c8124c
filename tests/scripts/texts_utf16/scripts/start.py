# Text files saved as UTF-16 with their byte-order mark, little- or big-endian (what a Windows
# editor saves as "Unicode"), read as their text by every reader of a game's texts: localisation
# files (accented letters and a character past the BMP among their entries, read back by key),
# style sheets, XML files (a font's descriptor among them) and language.txt, which this game's
# current folder holds as UTF-16 ("fr"). A surrogate that pairs with nothing, or an odd last
# byte, is read as a byte that is no UTF-8: replaced where a script reads it, and named in the
# line an undecodable entry gets. A file without its mark finds no entry, and the line names its
# first one by its letters.
import os

import bitmapfont
import core
import core.text
import core.xml
from lmtest import check, desktop_with, equal, log_lines, report

os.makedirs("game/fonts", exist_ok=True)
bitmapfont.Font("system", 1).write("game/fonts")
with open("game/fonts/system.fnt", encoding="ascii") as f:
    DESCRIPTOR = f.read()

# The two orders, each with its mark.
ORDERS = (("little", "\ufeff".encode("utf-16-le"), "utf-16-le"),
          ("big", "\ufeff".encode("utf-16-be"), "utf-16-be"))


def write(name, data):
    os.makedirs(os.path.dirname("game/" + name) or "game", exist_ok=True)
    with open("game/" + name, "wb") as f:
        f.write(data)


def texts(name):
    table = core.text.Localization(name)
    return table.GetString("title"), table.GetString("quit"), table.GetString("dice")


def sheet(name):
    scene = core.Scene()
    widget = desktop_with(scene, name, id="words", text="Hi")
    return widget.text_width  # 0 unless the first rule gave the widget its font


def xml(name):
    root = core.xml.Reader(name).root
    return None if root is None else (root.name, root["a"], [child.name for child in root.nodes])


def font(name):
    scene = core.Scene()
    write("ui/" + name + ".css", ("#words { font-family: %s; font-size: 8; }\n" % name).encode())
    return desktop_with(scene, "ui/" + name + ".css", id="words", text="Hi").text_width


MENU = "// le menu\r\n*Title\r\nL'aventure commence \u00e0 l'\u00e9t\u00e9\r\n*Quit\r\nQuitter\r\nVraiment ?\r\n" \
       "*Dice\r\n\U0001F3B2 \u20ac5\r\n"
# reader, file name, the file's text, what the reader makes of it
CASES = [
    (texts, "menu.txt", MENU, ("L'aventure commence \u00e0 l'\u00e9t\u00e9", "Quitter\nVraiment ?", "\U0001F3B2 \u20ac5")),
    (sheet, "ui/words.css", "#words { font-family: system; font-size: 8; }\n", 16),
    (xml, "level.xml", '<?xml version="1.0"?>\n<level a="\u00e9t\u00e9 \U0001F3B2"><box/><box/></level>\n',
     ("level", "\u00e9t\u00e9 \U0001F3B2", ["box", "box"])),
    (font, "fonts/wide.fnt", DESCRIPTOR, 16),
]
for reader, name, text, expected in CASES:
    for order, mark, codec in ORDERS:
        saved = name.replace(".", "_%s." % order)
        write(saved, mark + text.encode(codec))
        if reader is font:
            saved = os.path.splitext(os.path.basename(saved))[0]
        try:
            got = reader(saved)
        except (RuntimeError, UnicodeDecodeError) as error:  # a sheet the reader stops in, bytes not UTF-8
            got = error
        equal(got, expected, "%s saved as UTF-16 %s-endian, read by %s" % (name, order, reader.__name__))

# language.txt names French: its folder is searched before the English one. The framework's
# table reads the French file, and a widget's *KEY finds its entry.
write("language/fr/menu.txt", ORDERS[1][1] + MENU.encode(ORDERS[1][2]))
write("language/en/menu.txt", b"*Dice\nen\n")
core.Lib.texts.AddFile("menu.txt")
equal(core.Lib.texts.DICE, "\U0001F3B2 \u20ac5", "language.txt saved as UTF-16 names French, whose file is read")
equal(core.Widget(text="*Title").text, "L'aventure commence \u00e0 l'\u00e9t\u00e9", "a widget's *Title finds its entry")
equal(log_lines("Localization file menu"), [], "well-formed UTF-16 files are read without a word")

# Broken: a high surrogate before a letter, a low one alone, a high one at the end of the file
# before an odd last byte. Each such unit is one byte that is no UTF-8, one U+FFFD to a script;
# one line names the file and its first such entry, as for any entry that is not UTF-8.
for order, mark, codec in ORDERS:
    units = "*Fine\n\u00e9t\u00e9\n*Pair\na\ud83cb\n*Alone\n\udf32\n*End\nz\ud83c".encode(codec, "surrogatepass")
    name = "broken_%s.txt" % order
    write(name, mark + units + b"!")
    table = core.text.Localization(name)
    equal((table.FINE, table.PAIR, table.ALONE, table.END), ("\u00e9t\u00e9", "a\ufffdb", "\ufffd", "z\ufffd\ufffd"),
          "%s-endian: each unit that does not decode reads as one replacement" % order)
    said = log_lines("Localization file " + name)
    check(len(said) == 1 and said[0].endswith("entry Pair and 2 more are not UTF-8; the bytes that do not decode "
                                              "are replaced"),
          "%s-endian: one line names the file and its first broken entry: %r" % (order, said))

# Without its mark a UTF-16 file is read as bytes: a zero byte beside every letter, so no entry is
# found by its key. A little-endian file that starts with an entry holds one, whose key and text
# are those bytes: its accented letters are no UTF-8, and the line names it by its letters.
for order, mark, codec in ORDERS:
    name = "unmarked_%s.txt" % order
    write(name, "*Title\r\nDif\u00edcil\r\n*Quit\r\nSalir\r\n".encode(codec))
    equal(texts(name)[:2], ("title", "quit"), "%s-endian without its mark: no entry is found" % order)
equal(log_lines("Localization file unmarked_"),
      ["Localization file unmarked_little.txt: entry Title is not UTF-8; the bytes that do not decode are replaced"],
      "the little-endian file's first entry is named by its letters; the big-endian one holds none")

# An XML file in a one-byte code page (Latin-1): every value and text a script reads has each
# byte that is not UTF-8 as U+FFFD, none raises, and one line names the file and its first such
# element, with how many more. (Names are read in ASCII letters only, whatever the bytes.)
write("stops.xml", '<?xml version="1.0" encoding="ISO-8859-1"?>\n<route name="F\u00e4hre">'
      '<stop plain="quay" sign="\u00e9t\u00e9">Kai \u00a7 1</stop><ok x="1"/><note>Stra\u00dfe</note>'
      '</route>\n'.encode("latin-1"))
def read_stops():
    stops = core.xml.Reader("stops.xml").root
    stop = stops >> "stop"
    try:
        return (stops["name"], sorted(stop.dict().items()), stop.get("sign", "-"), (stops >> "note").text,
                [child.name for child in stops.nodes])
    except UnicodeDecodeError as error:
        return error


equal(read_stops(),
      ("F\ufffdhre", [("plain", "quay"), ("sign", "\ufffdt\ufffd"), ("text", "Kai \ufffd 1")],
       "\ufffdt\ufffd", "Stra\ufffde", ["stop", "ok", "note"]),
      "an XML file in Latin-1 reads each byte that is not UTF-8 as one replacement")
equal(log_lines("XML file stops.xml"),
      ["XML file stops.xml: element route and 2 more are not UTF-8; the bytes that do not decode are replaced"],
      "one line names the XML file, its first element not UTF-8 and how many more")
equal(log_lines("XML file level"), [], "well-formed XML files are read without a word")
# Names are ASCII by the grammar: one with another byte, UTF-8 too, fails its element.
write("names.xml", '<r\u00e9 a="1"/>'.encode("utf-8"))
write("keys.xml", '<r a\u00e9="1"/>'.encode("utf-8"))
equal([core.xml.Reader(name).root for name in ("names.xml", "keys.xml")], [None, None],
      "a name that is not ASCII fails its element")

# A UTF-16 mark that is not at the start is text like any other; a UTF-8 file keeps its bytes.
write("inside.txt", b"*Title\nfirst\n" + ORDERS[0][1] + b"*Quit\nlast\n")
equal(texts("inside.txt")[:2], ("first\n\ufffd\ufffd*Quit\nlast", "quit"), "a UTF-16 mark inside a file is text")
report()
