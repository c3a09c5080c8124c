# core.system without a display: the classes, their defaults and stored state, and Show.
import core
import core.system as system
from core import Point, Size, Range
from lmtest import check, equal, raises, report

names = ["Widget", "Window", "Label", "GroupBox", "TextBox", "Button", "ComboBox", "ListBox",
         "RadioButton", "CheckBox", "TrackBar", "ProgressBar"]
for name in names[1:]:
    check(issubclass(getattr(system, name), system.Widget), name + " is a Widget")
raises(Exception, system.Widget)
raises(TypeError, system.Window, "only a title")
raises(TypeError, system.Window, 1, 2, 3)

w = system.Window(text="Tools", position=Point(10, 20), size=Size(200, 150))
first = int(w.id[len("SysWidget"):])
controls = [getattr(system, name)() for name in names[2:]]
equal([c.id for c in controls], ["SysWidget%d" % (first + 1 + i) for i in range(len(controls))],
      "ids follow the window's")
label, group, text, button, combo, listbox, radio, checkbox, track, progress = controls

equal((w.text, w.position.x, w.position.y, w.size.width, w.size.height), ("Tools", 10, 20, 200, 150),
      "window")
equal((button.text, button.position.x, button.size.height, button.enabled, button.disposed),
      ("", 100, 100, True, False), "widget defaults")
equal((track.value, track.range.min, track.range.max, track.thumblength, track.selectable,
       track.selection.min, track.selection.max), (0, 0, 100, 20, False, 0, 0), "track bar defaults")
equal((progress.value, progress.range.min, progress.range.max), (0, 0, 100), "progress defaults")
equal((combo.selectedindex, combo.selecteditem, len(combo), combo.sort), (0, None, 0, False),
      "combo defaults")
equal((checkbox.checked, checkbox.pushlike, radio.checked), (False, False, False), "check defaults")

items = [object(), "two", 3]
for i in items:
    combo.AddItem(i)
equal(list(combo.items), items, "items in the order added")
check(all(a is b for a, b in zip(combo.items, items)), "the very item objects")
equal(len(combo), 3, "len")
check(combo[5] is None and combo[-1] is None, "outside the items is None")
combo[5] = "nothing"
equal(len(combo), 3, "assigning outside does nothing")
combo.selectedindex = 1
equal(combo.selecteditem, "two", "selected item")

# a sorted box keeps its items in the order of their texts, case ignored, digits first
fruit = system.ListBox()
for i in ("pear", "Apple", 10, "banana"):
    fruit.AddItem(i)
equal(list(fruit.items), ["pear", "Apple", 10, "banana"], "unsorted: in the order added")
fruit.selectedindex = 3
fruit.sort = True
equal(list(fruit.items), [10, "Apple", "banana", "pear"], "sorted as soon as sort is set")
equal(fruit.selecteditem, "pear", "the selection is a place")
fruit.AddItem("Cherry", 0)
equal(list(fruit.items), [10, "Apple", "banana", "Cherry", "pear"], "an item goes to its place, case ignored")
equal(fruit.selecteditem, "Cherry", "the stored selection stays a place")
fruit[0] = "zucchini"
equal(list(fruit.items), ["Apple", "banana", "Cherry", "pear", "zucchini"], "a replaced item moves")

for c, name in zip(controls, ["label", "group", "text", "button", "combo", "list", "radio", "check",
                              "track", "progress"]):
    w.Attach(c, id=name)
check(w.button is button and w.track is track, "children by id are the script's objects")
try:
    w.nothing
    check(False, "no AttributeError")
except AttributeError as e:
    equal(str(e), "'%s' object has no attribute or child object 'nothing'." % w.id, "message")
check(w.Attach(42) is None, "Attach of anything else")

progress.range = Range(0, 100000)
progress.value = 70000
checkbox.checked = True
track.range = Range(-10, 10)
track.value = 5
text.text = "typed"
disposed = []
w.Disposed += lambda sender=None, e=None: disposed.append((sender, e))

w.Show()  # no display: logged once, nothing shown
w.Show()
equal((progress.range.max, progress.value, checkbox.checked, track.value, text.text),
      (100000, 70000, True, 5, "typed"), "stored values after Show")
w.Dispose()
check(len(disposed) == 1 and disposed[0][0] is w and disposed[0][1] == 0, "Dispose fires Disposed")
check(w.disposed, "disposed")
report()
