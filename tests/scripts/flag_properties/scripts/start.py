# The flag properties that core.Object and core.Widget share: the same names on both, each one
# its own bit of the flag word (setting one leaves every other as it was), "disposed" and
# "hovered" read-only.
import core
from lmtest import check, equal, raises, report

WRITABLE = ["visible", "enabled", "nopause", "nohover", "noclip", "notime", "noevents",
            "nosignals", "noscissor", "nocamframe", "norender", "nosort", "workspace",
            "norotation", "noposition", "noscale", "nocolor", "noupdate", "nohoversolo"]
READ_ONLY = ["disposed", "hovered"]
ALL = WRITABLE + READ_ONLY


def state(thing):
    return {name: getattr(thing, name) for name in ALL}


for make in (core.Object, core.Widget):
    kind = make.__name__
    for name in ALL:
        check(isinstance(getattr(make, name, None), property), "%s.%s is a property" % (kind, name))
    thing = make()
    start = state(thing)
    equal((start["visible"], start["enabled"], start["disposed"], start["hovered"]),
          (True, True, False, False), "%s's flags as made" % kind)
    for name in WRITABLE:
        before = state(thing)
        setattr(thing, name, not before[name])
        after = state(thing)
        changed = sorted(n for n in ALL if after[n] != before[n])
        equal(changed, [name], "%s.%s flips its own flag alone" % (kind, name))
        setattr(thing, name, before[name])
        equal(state(thing), before, "%s.%s set back" % (kind, name))
    for name in READ_ONLY:
        raises(AttributeError, setattr, thing, name, True)
    equal(state(thing), start, "%s's flags after the round" % kind)
    thing.Dispose()
    equal(thing.disposed, True, "%s.disposed after Dispose()" % kind)
    thing.Undispose()
    equal(thing.disposed, False, "%s.disposed after Undispose()" % kind)

report()
