"""The one builder of scene-file objects shared by the gameplay scene's generators (HUD and level
controller, bike pursuit, the on-foot houses): a dict with the scene format's keys in its order,
numbers rounded to 4 places, defaults left out."""


def r4(v):
    return [round(float(c), 4) for c in v]


def obj(name, position=None, rotation=None, scale=None, layer=None, tag=None, active=True, components=None,
        children=None, zero_rotation=True):
    """zero_rotation=False leaves a rotation of all zeros out, as the houses write them."""
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if not active:
        o["active"] = False
    if position is not None:
        o["position"] = r4(position)
    if rotation is not None and (zero_rotation or any(abs(c) > 1e-9 for c in rotation)):
        o["rotation"] = r4(rotation)
    if scale is not None:
        o["scale"] = r4(scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o
