# Errors of core.Object that are logged, never raised.
import core
from lmtest import check, equal, report

button = core.Object(id="Button7")
check(button.AddEventHandler("Click", "    x = = 1\n"), "a broken handler still answers True")
equal(button.Click.hitcount, 0, "nothing fired")
button.Click(sender=button, e=0)

a = core.Object()
check(a.Attach(5) is None, "Attach of an unsupported object gives None")
check(a.childless, "nothing attached")

report()
