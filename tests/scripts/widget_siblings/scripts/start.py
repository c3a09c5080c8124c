# 100 000 widgets side by side on a running scene's desktop, in rows of four: one second of
# scene styles, places, updates and draws them all, every one in the cell its row gives it
# (rows as high as their highest widget; hidden and absolute ones count nothing there).
import core
from lmtest import check, equal, report

COUNT = 100000
COLUMNS = 4

scene = core.Scene()
desktop = core.Desktop()
desktop.LoadStyle("ui/side.css")
desktop.columns = COLUMNS
scene.ui = desktop

widgets = []
for i in range(COUNT):
    classes = "pad" if i % 3 == 0 else ("far" if i % 17 == 5 else "")
    w = core.Widget(id="w", height=1 + i % 9, classes=classes)
    if i % 13 == 7:
        w.visible = False
    desktop << w
    widgets.append(w)


def outer_height(i):
    if i % 13 == 7 or (i % 3 != 0 and i % 17 == 5):
        return 0
    return 1 + i % 9 + (4 if i % 3 == 0 else 0)


last = widgets[-1]
last.updates = 0
check(last.AddTimeHandler(0.0, "    self.updates += 1\n"), "a handler at once")
check(last.AddTimeHandler(1.0, "    self.updates += 1\n    self.room = self.parent.width\n"
                               "    core.Lib.scene.Dispose()\n"),
      "a handler that ends the run after a second")
core.Lib.scene = scene
scene.Run()
equal(last.updates, 2, "the last widget was updated through the second")
check(last.time >= 1.0, "its clock ran a second (%.3f s)" % last.time)
core.Lib.scene = None

# The cells, worked out row by row here, in the desktop as wide as the window was.
cell_width = last.room // COLUMNS
wrong = []
y = 0
for row in range(0, COUNT, COLUMNS):
    for column in range(COLUMNS):
        i = row + column
        if i >= COUNT:
            break
        if i % 3 != 0 and i % 17 == 5:
            continue  # absolute: no cell
        t = widgets[i].matrix.translation
        if (t.x, t.y) != (float(cell_width * column), float(y)) and len(wrong) < 5:
            wrong.append((i, t.x, t.y, cell_width * column, y))
    y += max(outer_height(i) for i in range(row, min(row + COLUMNS, COUNT)))
equal(wrong, [], "every widget in its cell")
report()
