# The demo character: a model playing a graph of its idle and its walk, switched by the
# model's parameter "state" with a short cross-fade.
import core
import core.anim as anim
from core.geom import Vector3

SCALE = 60.0  # the model is two units tall; the scene measures in pixels at the origin


def make(scene, position):
    state = anim.Switch("state", fading=0.3)
    state << anim.Sequence("anims/hero_idle.anm", id="idle") << anim.Sequence("anims/hero_walk.anm", id="walk")
    state.StateStarted += on_state_started
    hero = core.Model(id="hero", source="models/hero.mdl", position=position,
                      scale=Vector3(SCALE, SCALE, SCALE))
    hero.animation = state
    hero.vars.state = "idle"
    scene << hero
    return hero


def on_state_started(sender, e):
    print("StateStarted %s" % e)


def toggle_walk(hero):
    walking = hero.vars.state.Check("walk")
    hero.vars.state = "idle" if walking else "walk"
    print("The hero %s" % ("stops" if walking else "walks"))
