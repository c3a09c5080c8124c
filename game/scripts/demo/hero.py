# The demo character: a model playing a graph of its idle and its walk, switched by the
# model's parameter "state" (a bridge steps from idle into the walk, and the walk carries a
# lantern), with a wave layered over both by the parameter "layer".
import core
import core.anim as anim
from core.geom import Vector3

SCALE = 60.0  # the model is two units tall; the scene measures in pixels at the origin


def make(scene, position):
    idle = anim.Sequence("anims/hero_idle.anm", id="idle")
    walk = anim.Sequence("anims/hero_walk.anm", id="walk")
    anim.Prop("hand_r", "models/lantern.mdl") >> walk
    state = anim.Switch("state", fading=0.3)
    state << idle << walk << anim.Bridge("idle", "walk", "anims/hero_idle_walk.anm")
    state.StateStarted += on_state_started
    layer = anim.Blend("layer")
    layer << state << anim.Sequence("anims/hero_wave.anm", id="wave")
    hero = core.Model(id="hero", source="models/hero.mdl", position=position,
                      scale=Vector3(SCALE, SCALE, SCALE))
    hero.animation = layer
    hero.castshadow = True  # under the scene's light, flattened onto the ground
    hero.shadowmaterial = core.Material("demo/shadow")
    hero.vars.layer = "state"
    hero.vars.state = "idle"
    scene << hero
    return hero


def on_state_started(sender, e):
    print("StateStarted %s" % e)


def toggle_walk(hero):
    walking = hero.vars.state.Check("walk")
    hero.vars.state = "idle" if walking else "walk"
    print("The hero %s" % ("stops" if walking else "walks"))


def toggle_wave(hero):
    waving = hero.vars.layer.Check("wave")
    hero.vars.layer = "state" if waving else "wave"
    print("The hero %s" % ("lowers the arm" if waving else "waves"))
