import core

made = []


class Thing(core.Object):
    def __init__(self):
        core.Object.__init__(self)
        made.append(self)


class Cls:
    pass


def Nothing():
    return None
