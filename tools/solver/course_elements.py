"""Prefab builders for the course elements that act on balls: bumpers, sand
and ice patches, slopes, one-way gates, sliders and spinners. Each adds its
objects to a make_stages.Stage and notes its kind (the report's element
kinds). The components (game/stage) do the work on the fixed step; these
only place and size them."""
import math

ZONE_H = 0.6      # zone triggers reach this high above the green
PATCH_Y = 0.004   # patches are painted just above the grass

KIND_HINTS = {
    "bumper": "BUMPERS BOUNCE!",
    "sand": "SAND SLOWS YOU DOWN!",
    "ice": "ICE KEEPS YOU ROLLING!",
    "slope": "SLOPES PULL YOUR BALL!",
    "gate": "GATES OPEN ONE WAY!",
    "slider": "WATCH THE SLIDING WALL!",
    "spinner": "TIME THE SPINNING ARM!",
}
# The order the kinds are first met in.
KIND_ORDER = ["bumper", "sand", "ice", "slope", "gate", "slider", "spinner"]


def _m(ms, name, rgb, **extra):
    return ms.material(name, rgb, **extra)


def _zone(ms, s, name, kind, x, z, sx, sz, yaw, component, paint, extra_children=()):
    """A flat painted zone with its trigger, turned `yaw` degrees about y (its
    forward axis is the direction the zone acts along). The zone's object is
    not scaled: its trigger and paint are sized, so children keep their sizes."""
    s.kinds.add(kind)
    kids = [ms.obj("Paint", (0, PATCH_Y - ZONE_H / 2, 0), (sx, 0.004, sz),
                   components=[ms.renderer(ms.PRIMITIVES["Cube"], paint)])]
    kids.extend(extra_children)
    s.children.append(ms.obj(name, (x, ZONE_H / 2, z), euler=(0, round(yaw, 2), 0) if yaw else None,
                             components=[ms.box_collider(trigger=True, size=(round(sx, 3), ZONE_H, round(sz, 3))),
                                         component], children=kids))


def _mark(ms, name, z, mat, width=0.4, length=0.3):
    """A flat arrow head on the zone's floor pointing along its forward axis."""
    return ms.obj(name, (0, 2 * PATCH_Y - ZONE_H / 2, z), (width, length, 0.01), euler=(90, 0, 0),
                  components=[ms.renderer(ms.PRIMITIVES["Cone"], mat)])


def patch(ms, s, kind, x, z, sx, sz):
    """Sand (slows) or ice (keeps rolling)."""
    n = sum(1 for c in s.children if c["name"].startswith(kind.capitalize()))
    if kind == "sand":
        comp = {"type": "SurfacePatch", "fields": {"damping": 2.4}}
        paint = _m(ms, "Sand", (0.93, 0.82, 0.55), glossiness=0.05)
    else:
        comp = {"type": "SurfacePatch", "fields": {"damping": -0.45, "maxSpeed": 5.0}}
        paint = _m(ms, "Ice", (0.80, 0.93, 1.0), glossiness=0.9)
    _zone(ms, s, f"{kind.capitalize()}{n + 1}", kind, x, z, sx, sz, 0, comp, paint)


def slope(ms, s, x, z, sx, sz, yaw, push=2.2):
    """A tilt that pushes balls along `yaw` (0: +z, 90: +x); arrows show the way down."""
    n = sum(1 for c in s.children if c["name"].startswith("Slope"))
    arrow = _m(ms, "SlopeArrow", (0.30, 0.55, 0.22))
    marks = [_mark(ms, f"Arrow{i}", -0.3 + 0.6 * i, arrow) for i in range(2)]
    _zone(ms, s, f"Slope{n + 1}", "slope", x, z, sx, sz, yaw, {"type": "Slope", "fields": {"push": push}},
          _m(ms, "SlopeGrass", (0.48, 0.70, 0.30)), marks)


def gate(ms, s, x, z, width, yaw=0.0):
    """A one-way gate across the way at (x, z): through along `yaw`, back the other way."""
    n = sum(1 for c in s.children if c["name"].startswith("Gate"))
    bar = _m(ms, "GateBar", (0.98, 0.80, 0.20), glossiness=0.5)
    posts = [ms.obj(f"Post{i}", (side * width / 2, 0.3 - ZONE_H / 2, 0), (0.08, 0.6, 0.08),
                    components=[ms.renderer(ms.PRIMITIVES["Cylinder"], bar)]) for i, side in enumerate((-1, 1))]
    _zone(ms, s, f"Gate{n + 1}", "gate", x, z, width, 0.5, yaw, {"type": "OneWayGate", "fields": {"bounce": 0.5}},
          _m(ms, "GateFloor", (0.95, 0.90, 0.70)), posts + [_mark(ms, "Chevron", 0, bar, 0.5, 0.35)])


def bumper(ms, s, x, z, radius=0.35, kick=3.2):
    s.kinds.add("bumper")
    n = sum(1 for c in s.children if c["name"].startswith("Bumper"))
    name = f"Bumper{n + 1}"
    red = _m(ms, "Bumper", (0.92, 0.22, 0.30), glossiness=0.8)
    white = _m(ms, "BumperRing", (0.98, 0.98, 0.98), glossiness=0.6)
    d = 2 * radius
    s.children.append(ms.obj(name, (x, 0, z), children=[
        ms.obj("Post", (0, 0.2, 0), (d, 0.2, d), components=[
            ms.renderer(ms.PRIMITIVES["Cylinder"], red),
            {"type": "MeshCollider", "fields": {"mesh": "Cylinder", "convex": True, "material": {"bounciness": 0.9}}}]),
        ms.obj("Ring", (0, 0.3, 0), (d + 0.08, 0.05, d + 0.08), components=[ms.renderer(ms.PRIMITIVES["Cylinder"], white)]),
        ms.obj("Kick", (0, 0.25, 0), components=[
            {"type": "SphereCollider", "fields": {"isTrigger": True, "radius": radius + 0.32}},
            {"type": "Bumper", "fields": {"kick": kick}}]),
    ]))


def slider(ms, s, x, z, sx, sz, travel, period, phase=0.0):
    """A wall sliding to and fro by `travel` (x, z) around (x, z)."""
    s.kinds.add("slider")
    n = sum(1 for c in s.children if c["name"].startswith("Slider"))
    blue = _m(ms, "Slider", (0.25, 0.50, 0.92), glossiness=0.5)
    s.children.append(ms.obj(f"Slider{n + 1}", (x, 0.25, z), (sx, 0.5, sz), components=[
        ms.renderer(ms.PRIMITIVES["Cube"], blue),
        ms.box_collider(bounce=0.4, friction=0.1),
        {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}},
        {"type": "SlidingWall", "fields": {"travel": [round(travel[0], 3), 0, round(travel[1], 3)],
                                      "period": round(period, 3), "phase": round(phase, 3)}}]))


def spinner(ms, s, x, z, length, degrees_per_second):
    """An arm of `length` turning about a post at (x, z)."""
    s.kinds.add("spinner")
    n = sum(1 for c in s.children if c["name"].startswith("Spinner"))
    purple = _m(ms, "Spinner", (0.62, 0.32, 0.85), glossiness=0.5)
    hub = _m(ms, "SpinnerHub", (0.95, 0.95, 0.95), glossiness=0.6)
    s.children.append(ms.obj(f"Spinner{n + 1}", (x, 0, z), components=[
        {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}},
        {"type": "Spinner", "fields": {"degreesPerSecond": round(degrees_per_second, 2)}}], children=[
        ms.obj("Arm", (0, 0.2, 0), (length, 0.3, 0.22), components=[
            ms.renderer(ms.PRIMITIVES["Cube"], purple), ms.box_collider(bounce=0.4, friction=0.1)]),
        ms.obj("Hub", (0, 0.2, 0), (0.3, 0.2, 0.3), components=[ms.renderer(ms.PRIMITIVES["Cylinder"], hub)]),
    ]))
