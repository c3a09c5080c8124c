# The demo's particle effects: a spark fountain whose bursts fall, bounce on the ground with
# light spots under them and cool from yellow through red to nothing, and a ribbon of trails
# swirling round a motor.
#
# Both keep their particles (dispose_when_finished False) and a timer restarts each with
# ResetEmitter: the fountain every two seconds, the swirl every ten.
import core
import core.mod as mod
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


def restart_every(emitter, seconds):
    timer = mod.Timer()
    timer.time = seconds
    timer.repeats = 0  # for as long as the emitter lives
    timer.callback = lambda target: target.ResetEmitter()
    emitter.Attach(timer)


def add_to(scene, fountain_at, swirl_at):
    """The fountain standing on the ground at fountain_at (z is its height above the ground)
    and the swirl at swirl_at. The swirl's trails spiral slowly outward: it restarts every
    fifth beat."""
    sparks = fountain(fountain_at)
    trails = swirl(swirl_at)
    restart_every(sparks, BEAT)
    restart_every(trails, 5 * BEAT)
    scene << sparks << trails
    return sparks
