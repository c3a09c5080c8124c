# Mistakes a game author makes, and messages that say what is wrong: the class and the property
# for a value of the wrong type (a number, a text, an entity, a vector), in a script's words and
# never the binding layer's C++ ones, the keyword and its value for a constructor keyword that
# does not convert, the keyword for one no constructor has. Each is checked as raised, then raised
# again inside a handler so the log shows it as the author sees it (test.txt reads the log).
import os

import core
import core.mod
import core.pflow
import tga
from lmtest import check, equal, report

# A picture for the sprites, and the font the texts ask for.
os.makedirs("game/sprites", exist_ok=True)
tga.write_tga("game/sprites/dot.tga", tga.solid(8, 8, (255, 255, 255, 255)))
DOT = "sprites/dot.tga"

MISTAKES = [
    # what, the mistake, texts the message must hold, the exception's class
    ("a number for a text property", lambda: setattr(core.Sprite(source=DOT), "animation", 5),
     ["Sprite.animation(Sprite, int)"], TypeError),
    ("a number for a text of another class", lambda: setattr(core.Text(), "font", 7),
     ["Text.font(Text, int)"], TypeError),
    ("text that is no number for a float keyword", lambda: core.Text(size="big"),
     ["Text()", "keyword 'size'", "'big'", "float"], RuntimeError),
    ("a tuple for a text keyword", lambda: core.Sprite(source=(1, 2)),
     ["Sprite()", "keyword 'source'", "(1, 2)", "str"], TypeError),
    ("a misspelled keyword", lambda: core.Text(colour=0xFFFFFFFF),
     ["Text()", "'colour'", "did you mean 'color'?"], TypeError),
    ("a keyword no constructor has", lambda: core.Sprite(source=DOT, speed=3),
     ["Sprite()", "'speed'", "its keywords: id, position"], TypeError),
    ("a keyword for a constructor that takes none", lambda: core.mod.Tween(time=1),
     ["Tween()", "'time'", "it takes no keywords"], TypeError),
    ("text that is no number for a float property", lambda: setattr(core.Text(), "size", "big"),
     ["Text.size cannot take 'big' (str): it expects float"], RuntimeError),
    ("the same through the property's __set__", lambda: core.Text.size.__set__(core.Text(), "big"),
     ["Text.size cannot take 'big' (str): it expects float"], RuntimeError),
    ("the same through the property's fset", lambda: core.Text.size.fset(core.Text(), "big"),
     ["Text.size cannot take 'big' (str): it expects float"], RuntimeError),
    ("a text for a controller's entity through fset", lambda: core.mod.Follow.target.fset(core.mod.Follow(), "hero"),
     ["Follow.target cannot take 'hero' (str): it expects Object"], TypeError),
    ("a number for a colour keyword of a text", lambda: core.Text(size=12.0, color=0xFF00FF00),
     ["Text() keyword 'color' cannot take 4278255360 (int): it expects a Color or colour text"], TypeError),
    ("a number for a colour keyword of a plane", lambda: core.Plane(size=(1, 2), color=0xFF00FF00),
     ["Plane() keyword 'color' cannot take 4278255360 (int)", "a Color or colour text"], TypeError),
    ("a number for a colour keyword of an object", lambda: core.Object(color=0x80FF0000),
     ["Object() keyword 'color' cannot take 2164195328 (int)", "a Color or colour text"], TypeError),
    ("a number for a colour keyword of a sprite", lambda: core.Sprite(source=DOT, color=0xFF00FF00),
     ["Sprite() keyword 'color' cannot take 4278255360 (int)", "a Color or colour text"], TypeError),
    ("a number for a Vector2 keyword", lambda: core.Plane(size=5),
     ["Plane() keyword 'size' cannot take 5 (int): it expects Vector2"], TypeError),
    ("a number for a birth box's size", lambda: setattr(core.pflow.BirthBox(), "size", 5),
     ["BirthBox.size cannot take 5 (int)", "Vector3", "Vector2"], TypeError),
    ("a text for a controller's entity", lambda: setattr(core.mod.Follow(), "target", "hero"),
     ["Follow.target cannot take 'hero' (str): it expects Object", "Follow.target(Follow, str)"], TypeError),
    ("a number for an entity's rotation", lambda: setattr(core.Object(), "rotation", 5),
     ["Object.rotation cannot take 5 (int): it expects Quaternion"], TypeError),
    ("a number for a widget's position", lambda: setattr(core.Widget(), "position", 5),
     ["Widget.position cannot take 5 (int): it expects Vector2"], TypeError),
    ("None for a float property", lambda: setattr(core.Text(), "size", None),
     ["Text.size cannot take None (NoneType): it expects float"], TypeError),
    ("three numbers for a Vector2 keyword", lambda: core.Widget(position=(0, 0, 0)),
     ["Widget() keyword 'position' cannot take (0, 0, 0) (tuple): it expects Vector2"], TypeError),
    ("a misspelt name in core", lambda: exec("from core.geom import Colour"), ["Colour", "core.geom"], ImportError),
]

for what, mistake, texts, kind in MISTAKES:
    try:
        mistake()
        check(False, what + ": nothing raised")
    except Exception as error:
        check(isinstance(error, kind), "%s: %s is a %s" % (what, type(error).__name__, kind.__name__))
        for text in texts:
            check(text in str(error), "%s: %r lacks %r" % (what, str(error), text))
        check("None.None" not in str(error), what + ": no unnamed function")
        check("C++" not in str(error), what + ": no C++ words in " + str(error))
        check("lexical cast" not in str(error), what + ": no conversion library's words in " + str(error))
        if "keyword" in str(error) or "cannot take" in str(error):
            check(">" not in str(error) and "::" not in str(error), what + ": no kit type in " + str(error))

# A set called by name still sets.
text = core.Text()
core.Text.size.__set__(text, 20)
core.Text.size.fset(text, 21.5)
equal(text.size, 21.5, "a set through __set__ and fset")

# The constructors still work with good keywords, positional values and a subclass's call.
equal(core.Text(size=12, text="hi").size, 12.0, "good keywords")
equal(core.Sprite("s1", source=DOT).id, "s1", "a positional id with a keyword")


class Label(core.Text):
    def __init__(self, **kw):
        core.Text.__init__(self, **kw)


equal(Label(text="sub").text, "sub", "a subclass passes its keywords on")

# The same mistakes in a handler: the log shows each with its traceback.
for what, mistake, texts, kind in MISTAKES:
    event = core.Event()
    event += (lambda m: lambda sender, e: m())(mistake)
    event(sender=None, e=None)
report()
