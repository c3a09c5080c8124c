# The demo's particle effects: a spark fountain whose bursts fall, bounce on the ground with
# light spots under them and cool from yellow through red to nothing, and a ribbon of trails
# swirling round a motor.
#
# Both keep their particles (dispose_when_finished False) and restart with ResetEmitter: the
# fountain every two seconds, the swirl every ten. core.mod has no Timer yet, so the beat
# comes from a pulse: an emitter with one invisible particle of two seconds, whose disposal
# restarts the effects and sets the next pulse going.
import core
import core.pflow as pflow
from core.geom import Color, Vector3

SPARK = "particles/spark"
BEAT = 2.0  # seconds between bursts


def curve(*keys):
    c = pflow.ColorCurve()
    for time, colour in keys:
        c.Attach(pflow.ColorCurveValue(), time=time, color=Color(colour))
    return c


def fountain(position):
    """Bursts of sparks thrown up by an explosion under a sphere of births."""
    emitter = pflow.Emitter()
    emitter.id = "sparks"
    emitter.position = position
    emitter.dispose_when_finished = False
    sprite = pflow.Sprite()
    sprite.material = SPARK
    emitter << sprite
    emitter << curve((0.0, 0xFFFFE650), (0.45, 0xFFFF3C14), (1.0, 0x00FF0000))
    birth = pflow.BirthSphere()
    birth.radius = (0, 4)
    birth.duration = (0, 0)              # all at once: the blast pushes only those alive
    birth.lifespan = (1.8, 0.6)
    birth.size = (9, 3)
    birth.count = 70                      # set last: setting it on the attached birth spawns
    emitter << birth
    blast = pflow.Explosion()
    blast.position = Vector3(0, 0, -10)  # below the births: the sparks fly up and out
    blast.force = 300
    emitter << blast
    fall = pflow.Wind()
    fall.force = (0, 0, -380)
    emitter << fall
    ground = pflow.Plane()
    ground.position = Vector3(0, 0, -position.z)  # the ground, z = 0 in the scene
    emitter << ground
    return emitter


def swirl(position):
    """Long-lived trails circling a motor, held in by a gentle gravity."""
    emitter = pflow.Emitter()
    emitter.id = "swirl"
    emitter.position = position
    emitter.dispose_when_finished = False
    trail = pflow.Trail()
    trail.material = SPARK
    trail.length = 1
    emitter << trail
    birth = pflow.BirthCylinder()
    birth.radius = (25, 45)
    birth.height = 15
    birth.duration = (0, 2)
    birth.lifespan = (9, 1)
    birth.size = (5, 2)
    birth.count = 18
    emitter << birth
    motor = pflow.Motor()
    motor.force = 25
    emitter << motor
    pull = pflow.Gravity()
    pull.force = 30
    emitter << pull
    emitter.color = Color(0xFF60C0FF)
    return emitter


class Pulse(pflow.Emitter):
    """Disposes itself every BEAT seconds, calling back and starting the next pulse."""

    def __init__(self, callback):
        pflow.Emitter.__init__(self)
        self.callback = callback
        birth = pflow.BirthBox()
        birth.size = (0, 0, 0)
        birth.lifespan = (BEAT, 0)
        birth.count = 1
        self << birth
        self.Disposed += self.on_beat

    def on_beat(self, sender, e):
        # Still under its parent while the handlers run; holding no parent of its own keeps
        # a finished scene from being kept alive by its last pulse.
        self.callback()
        if self.parent is not None:
            self.parent << Pulse(self.callback)


def add_to(scene, fountain_at, swirl_at):
    """The fountain standing on the ground at fountain_at (z is its height above the ground),
    the swirl at swirl_at, and the pulse that restarts the fountain every beat and the swirl
    every fifth (its trails spiral slowly outward)."""
    sparks = fountain(fountain_at)
    trails = swirl(swirl_at)
    scene << sparks << trails
    beats = [0]

    def beat():
        sparks.ResetEmitter()
        beats[0] += 1
        if beats[0] % 5 == 0:
            trails.ResetEmitter()

    scene << Pulse(beat)
    return sparks
