# A list box's and a combo box's items are handed to the control cut as a control's text is
# (65 535 bytes, at a character's start): an item of 3 MB would take the toolkit seconds to lay
# out and show. The script keeps its items whole; each box says once that it cuts, by its id.
import core
import core.system as system
from lmtest import check, equal, log_lines, report

MB = 1 << 20


class Shown:
    """An item shown as its __str__, as the boxes show any object."""

    def __init__(self, text):
        self.text = text

    def __str__(self):
        return self.text


BIG = "\u00e9" * (3 * MB // 2)  # 3 MB of two-byte characters
window = core.system.Window("items", core.Point(0, 0), core.Size(200, 200))
boxes = {"fruit": system.ListBox(), "veg": system.ComboBox()}
for name, box in boxes.items():
    window.Attach(box, id=name)
    box.AddItem(BIG)
    box.AddItem(Shown(BIG + "x"))
window.Show()  # no display here: the items stay stored
for name, box in boxes.items():
    box.AddItem("short")
    items = list(box.items)
    equal(len(items), 3, "%s: three items" % name)
    equal(items[0], BIG, "%s: the script's item stays whole" % name)
    equal(str(items[1]), BIG + "x", "%s: the object's text too" % name)
    box.selectedindex = 1
    equal(box.selecteditem, items[1], "%s: the selected item is the object itself" % name)
    said = log_lines("Control %s: " % name)
    # The 65 535th byte is the second of a character: the cut comes before it.
    check(len(said) == 1 and said[0].endswith("Control %s: 3145728 bytes of an item are more than a control "
                                              "shows; it is handed the first 65534" % name),
          "%s: one line says the items are cut: %r" % (name, said))
report()
