# core.pflow as scripts see it: the classes, their bases and defaults, the ids they take, the
# stored forms of "duration" and "time", colour values that leave their curve childless,
# ResetEmitter bringing waiting particles back, an empty emitter leaving a running scene at its
# first update, and a birth that a setter sets on its parent again staying where it stands.
import core
import core.pflow as pflow
from core.geom import Color, Vector2, Vector3
from lmtest import check, equal, raises, report

# --- a birth's setters set its parent again -------------------------------------------------------
# Setting count (or size, lifespan, duration) sets the birth's parent again to the one it has. A
# birth dropped for disposal, its parent link kept, still stands below that parent afterwards:
# the parent cannot be attached below it, which would make a loop of parents that every walk up
# the tree follows for ever. First in the game: no other entity has been dropped yet, so the
# attach check has nothing else to go on.
def reaches_a_root(o):
    for _ in range(1000):
        if o is None:
            return True
        o = o.parent
    return False


parent, dropped = core.Object(), pflow.BirthBox()
parent << dropped
dropped.Dispose()
parent.Animate(0.1)
check(dropped.parent is parent and parent.childless, "the disposed birth was dropped, its parent link kept")
dropped.count = 3
dropped << parent
check(reaches_a_root(parent) and reaches_a_root(dropped), "its parent was not attached below it")
equal(parent.parent, None, "the parent stays a root")
if not reaches_a_root(parent):
    core.Object() << parent  # the loop undone, so that nothing after this walks it

# --- classes and bases ----------------------------------------------------------------------------
names = ["Emitter", "Sprite", "Trail", "Birth", "BirthBox", "BirthSphere", "BirthCylinder",
         "Wind", "Gravity", "Motor", "Explosion", "Plane", "ColorCurve", "ColorCurveValue"]
for name in names:
    check(hasattr(pflow, name), "core.pflow.%s exists" % name)
    check(issubclass(getattr(pflow, name), core.Object), "%s is an Object" % name)
equal(pflow.Trail.__bases__, (pflow.Sprite,), "Trail's base")
for shape in ("BirthBox", "BirthSphere", "BirthCylinder"):
    equal(getattr(pflow, shape).__bases__, (pflow.Birth,), shape + "'s base")
for name in ("Emitter", "Sprite", "Birth", "Wind", "Gravity", "Motor", "Explosion", "Plane",
             "ColorCurve", "ColorCurveValue"):
    equal(getattr(pflow, name).__bases__, (core.Object,), name + "'s base")
raises(TypeError, pflow.Birth)
check(isinstance(pflow.BirthBox(), pflow.Birth), "BirthBox() makes a birth")

# --- ids ------------------------------------------------------------------------------------------
prefixes = {"Emitter": "Emitter", "Sprite": "EmitterSprite", "Trail": "EmitterTrail",
            "BirthBox": "EmitterBox", "BirthSphere": "EmitterSphere",
            "BirthCylinder": "EmitterCylinder", "Wind": "EmitterWind",
            "Gravity": "EmitterGravity", "Motor": "EmitterMotor",
            "Explosion": "EmitterExplosion", "Plane": "EmitterPlane",
            "ColorCurve": "Object", "ColorCurveValue": "Object"}
for name, prefix in prefixes.items():
    o = getattr(pflow, name)()
    equal(o.id, prefix + str(o.uid), name + "'s id")

# --- defaults -------------------------------------------------------------------------------------
def same(v, expected, what):
    got = tuple(getattr(v, axis) for axis in "xyz"[:len(expected)])
    check(all(abs(x - y) < 1e-6 for x, y in zip(got, expected)),
          "%s: got %r, expected %r" % (what, got, expected))

equal(pflow.Emitter().dispose_when_finished, True, "dispose_when_finished")
equal(pflow.Sprite().material, None, "a sprite starts without material")
equal(pflow.Trail().length, 1.0, "Trail.length")
box = pflow.BirthBox()
equal(box.count, 0, "Birth.count")
same(box.size, (100, 100, 100), "BirthBox.size")
# A box's "size" reads its extents; writing a Vector3 sets them, a Vector2 the particles' size,
# which the birth's own "size" reads back.
particle_size = pflow.Birth.size.__get__
box.size = Vector3(4, 5, 6)
box.size = Vector2(5, 1)
same(box.size, (4, 5, 6), "a Vector3 sets the extents, which a Vector2 leaves alone")
same(particle_size(box), (5, 1), "a Vector2 sets the particles' size")
box.size = (2, 3)
box.size = (7, 8, 9)
same(particle_size(box), (2, 3), "two numbers: the particles' size")
same(box.size, (7, 8, 9), "three numbers: the extents")
raises(TypeError, setattr, box, "size", 5)
same(pflow.Birth.size.__get__(pflow.BirthSphere()), (0, 0), "another birth's particle size is its own")
for name in ("lifespan", "duration"):
    same(getattr(box, name), (0, 0), "Birth." + name)
same(pflow.BirthSphere().radius, (0, 100), "BirthSphere.radius")
cylinder = pflow.BirthCylinder()
same(cylinder.radius, (0, 100), "BirthCylinder.radius")
equal(cylinder.height, 100.0, "BirthCylinder.height")
same(pflow.Wind().force, (0, 0, 0), "Wind.force")
same(pflow.Wind().duration, (0, -1), "an unlimited window reads back as (0, -1)")
equal(pflow.Gravity().force, 100.0, "Gravity.force")
motor = pflow.Motor()
equal((motor.force, motor.radius), (100.0, -1.0), "Motor.force and radius")
explosion = pflow.Explosion()
equal((explosion.force, explosion.time), (1000.0, 0.0), "Explosion.force and time")
plane = pflow.Plane()
equal(plane.render_light, True, "Plane.render_light")
same(plane.normal, (0, 0, -1), "Plane.normal")
value = pflow.ColorCurveValue()
equal(value.time, 0.0, "ColorCurveValue.time")
equal(value.color, Color(0xFFFFFFFF), "ColorCurveValue.color")

# --- stored forms ---------------------------------------------------------------------------------
for kind in (pflow.Wind, pflow.Gravity, pflow.Motor):
    force = kind()
    for window in ((0, 1), (1, 3), (-2, 0.5)):
        force.duration = window
        same(force.duration, window, "%s.duration reads back as written" % kind.__name__)
explosion.time = 2.5
equal(explosion.time, 2.5, "Explosion.time reads back as written")
wind = pflow.Wind()
wind.force = (1, 2, 3)
same(wind.force, (1, 2, 3), "Wind.force")
plane.normal = Vector3(0, 1, 0)
same(plane.normal, (0, 1, 0), "Plane.normal")
sprite = pflow.Sprite()
# A name is looked up as a material: this game defines none, so the lookup's error shows.
raises(RuntimeError, setattr, sprite, "material", "colors/flat")
equal(sprite.material, None, "a failed lookup leaves the material unset")

# --- colour curves --------------------------------------------------------------------------------
curve = pflow.ColorCurve()
value.time = 0.5
value.color = Color(0xFFFF0000)
curve << value
curve.Attach(pflow.ColorCurveValue(), time=1.0)
equal(curve.childless, True, "colour values do not become children")
equal(value.parent, None, "the value is not attached")
other = core.Object()
curve << other
equal(curve.childless, False, "any other child is attached")

# --- ResetEmitter ---------------------------------------------------------------------------------
# Particles that wait a second and live half a second: the emitter disposes itself once they
# are done, and ResetEmitter makes them wait again.
emitter = pflow.Emitter()
birth = pflow.BirthSphere()
birth.count = 3
birth.duration = (1, 1)
birth.lifespan = (0.5, 0)
emitter << birth
emitter.Animate(0.9)
equal(emitter.disposed, False, "still waiting")
emitter.Animate(0.7)
equal(emitter.disposed, True, "done: disposed")
emitter.Undispose()
emitter.ResetEmitter()
emitter.Animate(0.9)
equal(emitter.disposed, False, "waiting again after ResetEmitter")
emitter.Animate(0.7)
equal(emitter.disposed, True, "done again")

# Every form of attaching spawns: the emitter then has particles to wait for.
def attach_with(form):
    e = pflow.Emitter()
    b = pflow.BirthBox()
    b.count = 2
    b.lifespan = (1, 0)
    form(e, b)
    equal(b.parent, e, "attached")
    e.Animate(0.5)
    equal(e.disposed, False, "particles alive")
    e.Animate(0.6)
    equal(e.disposed, True, "particles done")


attach_with(lambda e, b: e.Attach(b))
attach_with(lambda e, b: e << b)
attach_with(lambda e, b: b >> e)
attach_with(lambda e, b: e.Attach(b, visible=True))
lonely = pflow.Emitter()
core.Object() << pflow.BirthBox()
lonely.Animate(0.1)
equal(lonely.disposed, True, "an emitter without births disposes at its first update")

# --- a running scene ------------------------------------------------------------------------------
events = []
scene = core.Scene()
core.Lib.scene = scene
empty = pflow.Emitter()
empty.Disposed += lambda sender, e: events.append("empty disposed")
empty.Initializing += lambda: events.append("first frame")
short = pflow.Emitter()
short_birth = pflow.BirthBox()
short_birth.count = 2
short_birth.lifespan = (0.3, 0)
short.Attach(short_birth)


def short_done(sender, e):
    events.append("short disposed at %.2f" % scene.time)
    scene.result = "done"


short.Disposed += short_done
scene << empty << short
equal(scene.Run(), "done", "the scene ends when the short emitter is done")
equal(events[:2], ["empty disposed", "first frame"], "the empty emitter went at its first update")
check(len(events) == 3 and events[2].startswith("short disposed"), "then the short one: %r" % events)
check(scene.time >= 0.3, "after its particles' lifespan (%.2f s)" % scene.time)
equal(empty.parent, None, "the disposed emitter left the scene")
core.Lib.scene = None
report()
