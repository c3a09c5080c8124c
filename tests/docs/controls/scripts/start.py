# What the guide and the reference say of native controls, held to the engine without a display,
# and to the doc files' own words. What only a display shows (a check box's click, the e of a
# Click, ValueChanged at the end of a drag, a shown slider's clamp) is held by ui.tools_x11, and
# what a user's change or a Show makes (the e of TextChanged and of the selection events, a
# control attached after Show) by ui_tests' SysWidgets on the recording toolkit as well; here
# each of those statements is read from the docs, so a changed text fails.
#
# Sections:
#   the doc files' words
#   a group box makes none of its controls
#   radio buttons: a script's set changes that button alone
#   track bars and progress bars: a value out of range reads back as set
import os
import re

from core import Point, Range, Size
from core.system import GroupBox, Label, ProgressBar, RadioButton, TrackBar, Window
from lmtest import check, equal, report


def words(variable):
    """The doc file's text with its line breaks and runs of blanks made single blanks."""
    with open(os.environ[variable], encoding="utf-8") as f:
        return re.sub(r"\s+", " ", f.read())


# --- the doc files' words -------------------------------------------------------------------------
GUIDE, REFERENCE = words("LM_GUIDE"), words("LM_API_REFERENCE")
SAID = [
    # (where, words, what they answer)
    (GUIDE, "a control attached to a `GroupBox` (or to any control but a window) is never shown, and "
            "neither `window.ID` nor the group box's attribute finds it", "a group box's controls"),
    (REFERENCE, "one attached to a GroupBox or any other control is never shown and no attribute finds it",
     "Widget.Attach"),
    (REFERENCE, "controls attached to it are never shown, so attach them to the window", "GroupBox"),
    (GUIDE, "setting `checked` from a script changes that button alone, shown or not", "the radio group"),
    (REFERENCE, "all radio buttons of one window are one group. A user's click checks it and unchecks the "
                "others; setting checked from a script changes that button alone, shown or not", "RadioButton"),
    (GUIDE, "A `CheckBox` that is clicked fires `CheckStateChanged` (e, the new state), never `Click`",
     "a check box's click"),
    (REFERENCE, "A CheckBox's click fires only CheckStateChanged", "Widget.Click"),
    (GUIDE, "The `e` of a `Click` (a `Button` or a `RadioButton`) is the live control's handle: an int, the "
            "same at each click of one control and different between controls, not its id", "a Click's e"),
    (REFERENCE, "e the live control's handle (an int, the same at each click of one control and no other's)",
     "Widget.Click"),
    (GUIDE, "that last firing can repeat the value before, and a click that moves nothing fires it too",
     "ValueChanged with no change"),
    (REFERENCE, "once more when the user lets go or a key or wheel step ends: handler(sender, e), e the value "
                "then, which can be the value before", "TrackBar.ValueChanged"),
    (GUIDE, "A shown `TrackBar` or `ProgressBar` keeps its `value` within its `range`; before `Show()`, or "
            "without a display, the value reads back as set", "out-of-range values"),
    (REFERENCE, "A shown slider keeps it within its range (500 on -90..90 reads 90); before Show() or without "
                "a display it reads back as set", "TrackBar.value"),
    (REFERENCE, "A shown bar keeps it within its range; before Show() or without a display it reads back as set",
     "ProgressBar.value"),
    (GUIDE, "The `e` of `TextChanged` is the box's text then (a str). `SelectedIndexChanged` gives the new index (an "
            "int, -1 when nothing is selected) and `SelectedItemChanged`, fired right after it, the item now selected "
            "as it was given to `AddItem`: the object itself, not its text", "the e of the native events"),
    (REFERENCE, "handler(sender, e), e the text then (str)", "TextBox.TextChanged"),
    (REFERENCE, "handler(sender, e), e the new index (an int, -1 when nothing is selected)", "SelectedIndexChanged"),
    (REFERENCE, "Fires right after SelectedIndexChanged: handler(sender, e), e the item now selected as AddItem was "
                "given it (the object itself, not its text), or None", "SelectedItemChanged"),
    (GUIDE, "A control attached to a shown window is never made and the window shows without it", "a late control"),
    (REFERENCE, "made at the first call (a control attached afterwards is never made, so attach them all first)",
     "Window.Show"),
]
for text, said, what in SAID:
    check(said in text, "the docs say of %s: %r" % (what, said))

w = Window("Controls", Point(100, 100), Size(300, 300))

# --- a group box makes none of its controls -------------------------------------------------------
group = GroupBox()
w.Attach(group, id="group", text="Group", position=Point(10, 100), size=Size(250, 120))
inner = RadioButton()
group.Attach(inner, id="inner", text="inside", position=Point(10, 20), size=Size(150, 22))
group.Attach(Label(), id="innerlabel", text="label", position=Point(10, 50), size=Size(150, 22))
check(w.group is group, "the window finds its own group box")
for when in ("before Show", "after Show"):
    for owner, name in ((w, "the window"), (group, "the group box")):
        check(not hasattr(owner, "inner") and not hasattr(owner, "innerlabel"),
              "%s: %s has no attribute for a control attached to the group box" % (when, name))
    w.Show()

# --- radio buttons: a script's set changes that button alone --------------------------------------
radios = [RadioButton() for _ in range(3)]
for i, radio in enumerate(radios):
    w.Attach(radio, id="r%d" % i, text="R%d" % i, position=Point(10, 10 + 25 * i), size=Size(100, 22))
radios[0].checked = True
radios[2].checked = True
equal([r.checked for r in radios], [True, False, True], "two radio buttons of one window set checked both read so")
radios[0].checked = False
equal([r.checked for r in radios], [False, False, True], "unchecking one leaves the other")

# --- track bars and progress bars: a value out of range reads back as set -------------------------
track, progress = TrackBar(), ProgressBar()
w.Attach(track, id="angle", range=Range(-90, 90), position=Point(10, 230), size=Size(200, 36))
w.Attach(progress, id="frame", range=Range(0, 30), position=Point(10, 270), size=Size(200, 20))
check("DISPLAY" not in os.environ, "the run has no display, as the runner makes it")
for value in (500, -500):
    track.value = value
    progress.value = value
    equal((track.value, progress.value), (value, value), "without a display %d reads back as set" % value)

report()
