#!/usr/bin/env python3
"""Generates the stages under content/Stages/: stage templates (prefab format),
the stage list with each stage's camera and focus, colour sets, ball looks and
tuning records.

Stages 1-3 are fixed designs for a first-time player. The rest come from
parametrised design families (straight and bent greens, narrow passes, dents,
gaps, cone slaloms, lanes of balls that invite a merge chain, 2048 runs): the
generator builds a pool of candidates, plays every candidate over the
solver's full grid of shots (quorl_solver, every core), and fills the stage
list in order with candidates whose clear rate lands on the target curve:

  * stages 1-3 clear on at least 90 % of firm pulls (>= 280 units of the
    750x1334 reference canvas, 200 px on the default 540x960 window, within
    20 degrees of straight down) and stage 1 also clears with a straight pull
    of 250-300 units (the tutorial's hint drags 260);
  * after that a gentle ramp: no stage more than twice as hard as the one
    before (clear rate at least half the previous one), none under 5 %
    before stage 40;
  * 2048 reachable on at least ten stages; every stage with merges on the
    way (at least one merge per clear on average from stage 4 on);
  * the camera keeps the moving ball on screen above the banner in at least
    99 % of its frames over the whole grid;
  * 95 % of the shots end their try (clear, fall, or rest and restart)
    within 6 s of the release.

The camera of each stage is fitted to the course: at the start the whole
course sits between the stage label and the lower third (room to pull below
the ball), and the focus the camera glides to frames what is left of the way
above the banner. The final stage list is played once more and its report
is written under tests/data/game/solver/; the run fails when a stage misses
the curve.

Run from the repository root after building the solver:
    python3 tools/solver/make_stages.py [--solver build/tools/solver/quorl_solver] [--jobs N]
    python3 tools/solver/make_stages.py --write-only   (rewrite the files of the last selection)
"""
import argparse
import csv
import json
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import json
import math
import os
import sys

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "content", "Stages")

# Shot and hole tuning (the player ball's mass and drag are in the MainGame scene).
TUNING = {"AddPower": 14.0, "VelocityMax": 2.6, "GravityRadius": 1.8, "GravityForce": 9.0}
# Rolling resistance of the green's turf (a length: resisting torque per unit
# of contact force), tuned with the solver so that a ball that will reach
# nothing comes to rest within moments while the clear rates stay on the curve.
GREEN_ROLLING = 0.025

# --- looks ---------------------------------------------------------------

BALL_COLOURS = [  # 2 … 2048: warm-to-hot ramp, golds at the top
    ((0.96, 0.93, 0.86), (0.25, 0.22, 0.2)),
    ((1.00, 0.90, 0.55), (0.3, 0.24, 0.1)),
    ((0.96, 0.52, 0.12), (1, 1, 1)),
    ((0.92, 0.38, 0.08), (1, 1, 1)),
    ((0.96, 0.34, 0.20), (1, 1, 1)),
    ((0.88, 0.16, 0.14), (1, 1, 1)),
    ((0.84, 0.62, 0.14), (1, 1, 1)),  # golds deep enough for white numbers
    ((0.80, 0.56, 0.10), (1, 1, 1)),
    ((0.76, 0.50, 0.06), (1, 1, 1)),
    ((0.72, 0.45, 0.04), (1, 1, 1)),
    ((1.00, 0.74, 0.04), (1, 1, 1)),
]
SIZE_RATES = [1.0, 1.08, 1.16, 1.24, 1.32, 1.40, 1.48, 1.56, 1.64, 1.72, 1.85]
LABELS = [str(2 << i) for i in range(11)]


def material(name, rgb, **extra):
    m = {"name": name, "color": [rgb[0], rgb[1], rgb[2], 1.0]}
    m.update(extra)
    return m


def ball_material(i):
    return material("Ball" + LABELS[i], BALL_COLOURS[i][0], glossiness=0.8 if i < 10 else 1.0)


def label_size(i):
    digits = len(LABELS[i])
    return [0.62, 0.62, 0.5, 0.34][digits - 1]  # four digits still inside the ball


COLOUR_SETS = [  # stripe a, stripe b, border/rail, hole rim, cone
    ((0.42, 0.74, 0.30), (0.36, 0.66, 0.26), (0.96, 0.96, 0.94), (0.94, 0.94, 0.90), (1.0, 0.50, 0.12)),
    ((0.50, 0.78, 0.36), (0.44, 0.70, 0.32), (0.72, 0.52, 0.32), (0.98, 0.90, 0.70), (0.95, 0.30, 0.35)),
    ((0.36, 0.70, 0.50), (0.30, 0.62, 0.44), (0.94, 0.94, 0.98), (0.86, 0.94, 1.00), (0.30, 0.55, 0.95)),
    ((0.62, 0.78, 0.30), (0.55, 0.70, 0.26), (0.90, 0.80, 0.62), (1.00, 0.95, 0.80), (0.70, 0.35, 0.85)),
    ((0.30, 0.66, 0.42), (0.26, 0.58, 0.37), (0.98, 0.86, 0.55), (1.00, 0.92, 0.62), (0.98, 0.72, 0.10)),
    ((0.46, 0.72, 0.40), (0.40, 0.64, 0.35), (0.62, 0.74, 0.92), (0.88, 0.92, 1.00), (0.95, 0.42, 0.62)),
]


def colour_sets():
    sets = []
    for i, (a, b, simple, rim, cone) in enumerate(COLOUR_SETS):
        sets.append({
            "StripeMaterial": material(f"Grass{i}", a, stripes=True, stripeColor=[b[0], b[1], b[2], 1.0],
                                       stripeWidth=0.7, stripeAxis=[0, 0, 1]),
            "SimpleMaterial": material(f"Border{i}", simple, glossiness=0.3),
            "HoleMaterial": material(f"Rim{i}", rim),
            "ConeMaterial": material(f"Cone{i}", cone, glossiness=0.4),
        })
    return {"groundColorList": sets}


# --- prefab building -----------------------------------------------------

def obj(name, pos=(0, 0, 0), scale=(1, 1, 1), euler=None, components=None, children=None, tag=None,
        active=True):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    t = {"localPosition": [round(v, 4) for v in pos], "localScale": [round(v, 4) for v in scale]}
    if euler:
        t["localEulerAngles"] = list(euler)
    o["transform"] = t
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def renderer(primitive, mat=None):
    c = {"type": "MeshRenderer", "fields": {"primitive": primitive}}
    if mat:
        c["fields"]["material"] = mat
    return c


def box_collider(trigger=False, size=None, center=None, bounce=None, friction=None, rolling=None):
    f = {}
    if trigger:
        f["isTrigger"] = True
    if size:
        f["size"] = list(size)
    if center:
        f["center"] = list(center)
    if bounce is not None or friction is not None:
        m = {}
        if bounce is not None:
            m["bounciness"] = bounce
        if friction is not None:
            m["dynamicFriction"] = friction
            m["staticFriction"] = friction
        if rolling:
            m["rollingFriction"] = rolling
        f["material"] = m
    return {"type": "BoxCollider", "fields": f}


PRIMITIVES = {"Sphere": 0, "Cube": 1, "Cylinder": 2, "Capsule": 3, "Plane": 4, "Quad": 5, "Cone": 6, "Ring": 7}

FLOOR_T = 0.5   # floor thickness, top at y = 0
RAIL_H = 0.35
HOLE_GAP = 0.55  # half size of the square opening under the hole
DENT_GAP = 0.7


class Stage:
    def __init__(self, name, colour):
        self.name = name
        self.colour = colour
        self.children = []
        self.stripe, self.simple, self.hole, self.cones = [], [], [], []
        self.goal = None
        self.lo = [0.0, 0.0]
        self.hi = [0.0, 0.0]
        self.ball_count = 0

    def path(self, *parts):
        return "/".join((self.name,) + parts)

    def extend(self, x0, x1, z0, z1):
        self.lo = [min(self.lo[0], x0), min(self.lo[1], z0)]
        self.hi = [max(self.hi[0], x1), max(self.hi[1], z1)]

    # A floor box with its top at y = 0, listed as striped grass.
    def floor_box(self, parent_path, name, cx, cz, sx, sz, mirror=None):
        kids = []
        comps = [box_collider(friction=0.4, rolling=GREEN_ROLLING)]
        if mirror:
            kids.append(obj("Mesh", scale=mirror, components=[renderer(PRIMITIVES["Cube"])]))
            self.stripe.append(parent_path + "/" + name + "/Mesh")
        else:
            comps.insert(0, renderer(PRIMITIVES["Cube"]))
            self.stripe.append(parent_path + "/" + name)
        return obj(name, (cx, -FLOOR_T / 2, cz), (sx, FLOOR_T, sz), components=comps, children=kids or None)

    def rail(self, parent_path, name, pos, scale):
        self.simple.append(parent_path + "/" + name)
        return obj(name, (pos[0], RAIL_H / 2, pos[1]), (scale[0], RAIL_H, scale[1]),
                   components=[renderer(PRIMITIVES["Cube"]), box_collider(bounce=0.45, friction=0.1)])

    def green(self, name, centre, r, l, f, b, rails="FBRL", tile="plain", dent_depth=0.3):
        """A green whose 2 x 2 centre sits at `centre` (x, z) with right, left, front and back
        extents r, l, f, b (the Green sizing rule halves them)."""
        gp = self.path(name)
        cx, cz = centre
        rh, lh, fh, bh = r * 0.5, l * 0.5, f * 0.5, b * 0.5
        w = rh + 2 + lh
        c = (rh - lh) * 0.5
        kids, refs = [], {}
        # centre tile
        if tile == "plain":
            kids.append(self.floor_box(gp, "Center", 0, 0, 2, 2))
        else:
            g = HOLE_GAP if tile == "hole" else DENT_GAP
            side = 1 - g
            kids.append(self.floor_box(gp, "CenterL", -(g + side / 2), 0, side, 2))
            kids.append(self.floor_box(gp, "CenterR", g + side / 2, 0, side, 2))
            kids.append(self.floor_box(gp, "CenterF", 0, -(g + side / 2), 2 * g, side))
            kids.append(self.floor_box(gp, "CenterB", 0, g + side / 2, 2 * g, side))
            if tile == "hole":
                kids.append(self.hole_object(gp))
                self.goal = (cx, cz)
            else:
                kids.append(self.dent_object(gp, dent_depth))
        if rh > 0:
            kids.append(self.floor_box(gp, "Right", rh * 0.5 + 1, 0, rh, 2))
            refs["right"] = gp + "/Right"
        if lh > 0:
            kids.append(self.floor_box(gp, "Left", -(lh * 0.5 + 1), 0, -lh, 2, mirror=(-1, 1, 1)))
            refs["left"] = gp + "/Left"
        if fh > 0:
            kids.append(self.floor_box(gp, "Front", c, -(fh * 0.5 + 1), w, -fh, mirror=(1, 1, -1)))
            refs["front"] = gp + "/Front"
        if bh > 0:
            kids.append(self.floor_box(gp, "Back", c, bh * 0.5 + 1, w, bh))
            refs["back"] = gp + "/Back"
        side_len = fh + 2 + bh
        side_z = (bh - fh) * 0.5
        if "R" in rails:
            kids.append(self.rail(gp, "HandRailR", (rh + 0.95, side_z), (0.1, side_len)))
            refs["handRailR"] = gp + "/HandRailR"
        if "L" in rails:
            kids.append(self.rail(gp, "HandRailL", (-(lh + 0.95), side_z), (0.1, side_len)))
            refs["handRailL"] = gp + "/HandRailL"
        if "F" in rails:
            kids.append(self.rail(gp, "HandRailF", (c, -(fh + 0.95)), (w, 0.1)))
            refs["handRailF"] = gp + "/HandRailF"
        if "B" in rails:
            kids.append(self.rail(gp, "HandRailB", (c, bh + 0.95), (w, 0.1)))
            refs["handRailB"] = gp + "/HandRailB"
        self.extend(cx - (lh + 1), cx + rh + 1, cz - (fh + 1), cz + bh + 1)
        self.children.append(obj(name, (cx, 0, cz), components=[{"type": "Green", "fields": refs}], children=kids))

    def rect(self, name, x0, x1, z0, z1, centre=None, tile="plain", rails="FBRL", dent_depth=0.3):
        """A green covering [x0, x1] x [z0, z1] with its 2 x 2 centre tile at `centre`."""
        cx, cz = centre if centre else ((x0 + x1) * 0.5, (z0 + z1) * 0.5)
        r, l, f, b = x1 - cx - 1, cx - 1 - x0, cz - 1 - z0, z1 - cz - 1
        if min(r, l, f, b) < -1e-6:
            raise ValueError(f"{self.name}/{name}: the centre tile does not fit")
        self.green(name, (cx, cz), 2 * r, 2 * l, 2 * f, 2 * b, rails=rails, tile=tile, dent_depth=dent_depth)

    def hole_object(self, gp):
        hp = gp + "/Hole"
        self.hole.append(hp + "/Rim")
        dark = material("HoleDark", (0.08, 0.1, 0.08))
        white = material("FlagPole", (0.97, 0.97, 0.97), glossiness=0.5)
        red = material("Flag", (0.92, 0.16, 0.18))
        kids = [
            obj("Center", (0, 0, 0)),
            obj("Rim", (0, 0.004, 0), (1.75, 0.004, 1.75), components=[renderer(PRIMITIVES["Cylinder"])]),
            obj("Cup", (0, 0.008, 0), (1.12, 0.004, 1.12), components=[renderer(PRIMITIVES["Cylinder"], dark)]),
            obj("CupFloor", (0, -0.85, 0), (2 * HOLE_GAP, 0.3, 2 * HOLE_GAP),
                components=[renderer(PRIMITIVES["Cube"], dark), box_collider()]),
            obj("FlagPole", (0.78, 0.8, 0.78), (0.05, 0.8, 0.05), components=[renderer(PRIMITIVES["Cylinder"], white)]),
            obj("Flag", (0.98, 1.42, 0.78), (0.42, 0.26, 0.03), components=[renderer(PRIMITIVES["Cube"], red)]),
        ]
        return obj("Hole", (0, 0, 0), components=[
            {"type": "Hole", "fields": {"holeCenterTransform": hp + "/Center",
                                        "holeCollider": {"path": hp, "component": "BoxCollider"}}},
            box_collider(trigger=True, size=(2 * HOLE_GAP - 0.1, 0.2, 2 * HOLE_GAP - 0.1), center=(0, -0.6, 0)),
        ], children=kids)

    def dent_object(self, gp, depth):
        dp = gp + "/Dent"
        self.stripe.append(dp + "/Pit")
        # Dent.SetDepth: pit scale y = depth, position y = -0.5 - depth (the Dent object sits 0.5 up).
        pit = obj("Pit", (0, -0.5 - depth, 0), (2 * DENT_GAP, depth, 2 * DENT_GAP),
                  components=[renderer(PRIMITIVES["Cube"]), box_collider(friction=0.4, rolling=GREEN_ROLLING)])
        return obj("Dent", (0, 0.5, 0), components=[{"type": "Dent", "fields": {"dent": dp + "/Pit"}}], children=[pit])

    def cone(self, x, z, size=1.0):
        name = f"Cone{len(self.cones) + 1}"
        self.cones.append(self.path(name))
        self.children.append(obj(name, (x, 0.35 * size, z), (0.5 * size, 0.35 * size, 0.5 * size), components=[
            renderer(PRIMITIVES["Cone"]),
            {"type": "MeshCollider", "fields": {"mesh": "Cone", "convex": True,
                                                "material": {"bounciness": 0.3}}}]))

    def block(self, x, z, sx, sz, h=0.5):
        name = f"Block{len([c for c in self.children if c['name'].startswith('Block')]) + 1}"
        self.simple.append(self.path(name))
        self.children.append(obj(name, (x, h / 2, z), (sx, h, sz),
                                 components=[renderer(PRIMITIVES["Cube"]), box_collider(bounce=0.4, friction=0.1)]))

    def ball(self, number_index, x, z):
        self.ball_count += 1
        name = f"Ball{self.ball_count}"
        bp = self.path(name)
        s = SIZE_RATES[number_index] * 0.5
        rate = SIZE_RATES[number_index]
        radius = 0.5 * s
        label = obj("Number", components=[{"type": "TextMesh", "fields": {
            "text": LABELS[number_index], "fontSize": label_size(number_index),
            "color": list(BALL_COLOURS[number_index][1]) + [1.0], "bold": True, "faceCamera": True,
            "cameraOffset": 0.55 * rate * 0.5 + 0.02}}])
        body = obj("Body", scale=(s, s, s), tag="Ball", components=[
            renderer(PRIMITIVES["Sphere"], ball_material(number_index)),
            {"type": "SphereCollider", "fields": {"radius": 0.5, "material": {"bounciness": 0.3, "dynamicFriction": 0.4,
                                                                             "staticFriction": 0.4}}}],
            children=[label])
        trigger = obj("Trigger", scale=(s, s, s), tag="Ball", components=[
            {"type": "SphereCollider", "fields": {"isTrigger": True, "radius": 0.6}}])
        self.children.append(obj(name, (x, radius, z), components=[
            {"type": "Rigidbody", "fields": {"mass": 1.0, "drag": 0.6, "angularDrag": 0.6}},
            {"type": "StageBall", "fields": {"number": number_index, "ballCollider": {"path": bp + "/Trigger", "component": "SphereCollider"},
                                             "ballCollision": {"path": bp + "/Body", "component": "SphereCollider"},
                                             "ballRigidBody": bp}},
            {"type": "BlobShadow", "fields": {"size": 2 * radius * 1.6, "opacity": 0.5}},
        ], children=[body, trigger]))

    def prefab(self):
        fields = {"groundColorDataList": "GroundColorDataList",
                  "stripeRendererList": self.stripe, "simpleRendererList": self.simple,
                  "holeRendererList": self.hole, "coneRendererList": self.cones, "colorIndex": self.colour}
        return obj(self.name, components=[{"type": "StageParent", "fields": fields}], children=self.children)

    def reach_box(self, margin=0.15, top=0.6):
        return (self.lo[0] - margin, self.hi[0] + margin, self.lo[1] - margin, self.hi[1] + margin, top)

    def camera(self, tight_focus=True):
        """Start view and focus for this course (see fit_view)."""
        x0, x1, z0, z1, top = self.reach_box()
        cam = fit_view(box_points(x0, x1, z0, z1, top), START_BOTTOM_PX, TOP_PX, SIDE_PX, lowest=True)
        if tight_focus:
            # The camera glides once the ball is within 1/sqrt(2) of its start
            # distance to the goal; from then on it is near the goal's end.
            gx, gz = self.goal
            reach = 0.78 * math.hypot(gx, gz)
            x0, x1 = max(x0, gx - reach), min(x1, gx + reach)
            z0, z1 = max(z0, gz - reach), min(z1, gz + reach)
        focus = fit_view(box_points(x0, x1, z0, z1, top), FOCUS_BOTTOM_PX, TOP_PX, SIDE_PX)
        return cam, focus


# --- camera framing --------------------------------------------------------
# The stage camera of the MainGame scene: pitched down 45 degrees, a 60 degree
# vertical view, on a 540 x 960 screen whose bottom strip (160 units of the
# 750 x 1334 UI canvas, 115 px) the banner covers.

PITCH = math.radians(45.0)
HALF_FOV = math.radians(30.0)
SCREEN = (540, 960)
BANNER_TOP_PX = 115
TOP_PX = 800                  # below the stage label
START_BOTTOM_PX = 250         # the start leaves room to pull below the ball
FOCUS_BOTTOM_PX = BANNER_TOP_PX + 30
SIDE_PX = 8


def box_points(x0, x1, z0, z1, top):
    return [(x, y, z) for x in (x0, x1) for y in (0.0, top) for z in (z0, z1)]


def fit_view(points, bottom_px, top_px, side_px, lowest=False):
    """The lowest camera position (fixed pitch, no yaw) that shows every point
    between `bottom_px` and `top_px` (from the screen's bottom) and `side_px`
    in from either side. Every frustum side is a plane through the camera, so
    for a camera height each point bounds the camera's z from one side; the
    lowest height with a non-empty range is found by bisection (higher is
    always feasible: backing off along the view axis keeps points in view)."""
    w, h = SCREEN
    t = math.tan(HALF_FOV)
    yb = (2.0 * bottom_px / h - 1.0) * t
    yt = (2.0 * top_px / h - 1.0) * t
    xk = (1.0 - 2.0 * side_px / w) * t * (w / h)
    sp, cp = math.sin(PITCH), math.cos(PITCH)
    up, fwd = (0.0, cp, sp), (0.0, -sp, cp)
    planes = [tuple(u - yb * f for u, f in zip(up, fwd)), tuple(yt * f - u for u, f in zip(up, fwd)),
              (1.0, xk * fwd[1], xk * fwd[2]), (-1.0, xk * fwd[1], xk * fwd[2])]
    cx = (min(p[0] for p in points) + max(p[0] for p in points)) * 0.5

    def z_range(height):
        lo, hi = -1e9, 1e9
        for p in points:
            for g in planes:
                rhs = g[0] * (p[0] - cx) + g[1] * (p[1] - height) + g[2] * p[2]
                if g[2] > 1e-9:
                    hi = min(hi, rhs / g[2])
                elif g[2] < -1e-9:
                    lo = max(lo, rhs / g[2])
        return lo, hi

    low, high = 0.5, 200.0
    for _ in range(60):
        mid = (low + high) * 0.5
        lo, hi = z_range(mid)
        if lo <= hi:
            high = mid
        else:
            low = mid
    lo, hi = z_range(high + 1e-3)
    # Where the width decides the height, the course could sit anywhere in
    # between: `lowest` puts its near end on the bottom line, else centred.
    return [round(cx, 3), round(high + 1e-3, 3), math.floor(hi * 1000) / 1000 if lowest else round((lo + hi) * 0.5, 3)]


def project(cam, p):
    """Screen pixels (from the bottom left) of a world point for a camera position."""
    w, h = SCREEN
    t = math.tan(HALF_FOV)
    sp, cp = math.sin(PITCH), math.cos(PITCH)
    d = [p[i] - cam[i] for i in range(3)]
    x, y, z = d[0], cp * d[1] + sp * d[2], -sp * d[1] + cp * d[2]
    return (w * 0.5 * (1 + x / (z * t * w / h)), h * 0.5 * (1 + y / (z * t)), z)


def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def write_shared_records(out):
    """The records every stage shares: colour sets, ball looks, the trail mark and the tuning values."""
    write(os.path.join(out, "GroundColorDataList.json"), colour_sets())
    balls = [{"Number": 2 << i, "SizeRate": SIZE_RATES[i], "Material": ball_material(i),
              "NumberColor": list(BALL_COLOURS[i][1]) + [1.0], "NumberSize": label_size(i)} for i in range(11)]
    write(os.path.join(out, "BallDataList.json"), {"DataList": balls})
    dot = obj("Dot", (0, -0.24, 0), (0.09, 0.004, 0.09), components=[
        renderer(PRIMITIVES["Cylinder"], material("Trail", (1, 1, 1), unlit=True))])
    write(os.path.join(out, "TrailMark.prefab.json"), obj("TrailMark", children=[dot]))
    write(os.path.join(out, "PlayerBallSettings.json"),
          {"AddPower": TUNING["AddPower"], "VelocityMax": TUNING["VelocityMax"], "TrailInterval": 0.16,
           "TrailSphereObjectPrefab": "TrailMark"})
    write(os.path.join(out, "StageSettings.json"),
          {"GravityRadius": TUNING["GravityRadius"], "GravityForce": TUNING["GravityForce"]})
    write(os.path.join(out, "InputSettings.json"), {"MaxAmountDistance": 500.0, "MaxDirectionDistance": 500.0})


# --- the stages -------------------------------------------------------------
# The ball starts at (0, 0, 0) and is shot towards +z.

N2, N4, N8, N16, N32, N64, N128, N256, N512, N1024, N2048 = range(11)


def lane(s, z_hole, width=4.0, start_back=2.0, beyond=2.0, hole_x=0.0, rails="FBRL", x_shift=0.0):
    """One straight green from behind the start to past the hole, the hole in its centre tile."""
    s.rect("Green", x_shift - width / 2, x_shift + width / 2, -start_back, z_hole + beyond, (hole_x, z_hole),
           tile="hole", rails=rails)


def chain(s, start_number, points):
    """Balls of rising numbers along `points`: a merge chain from `start_number` up."""
    for i, (x, z) in enumerate(points):
        s.ball(min(start_number + i, N2048), x, z)


def line_points(x0, z0, x1, z1, count, jitter=0.0, rng=None):
    pts = []
    for i in range(count):
        f = (i + 1) / (count + 1)
        x = x0 + (x1 - x0) * f + (rng.uniform(-jitter, jitter) if rng and jitter else 0.0)
        pts.append((round(x, 2), round(z0 + (z1 - z0) * f, 2)))
    return pts


# The first three stages: a near-certain start for a first-time player.
def first_stages():
    def stage1(s):  # any firm straight pull: the 2 on the line merges, the hole waits close by
        lane(s, 4.3, width=3.0)
        s.ball(N2, 0, 1.9)

    def stage2(s):  # a little longer, a chain of two
        lane(s, 4.6, width=3.2)
        s.ball(N2, 0, 1.5)
        s.ball(N4, 0, 3.0)

    def stage3(s):  # the hole off the middle, a 2 to merge on the way and a 64 to keep clear of
        lane(s, 4.6, width=3.4, hole_x=0.35)
        s.ball(N2, 0.05, 1.6)
        s.ball(N64, -1.2, 3.0)

    return [stage1, stage2, stage3]


def fam_chain_lane(s, r):
    width = r.uniform(3.2, 5.5)
    z_hole = r.uniform(4.8, 13.0)
    k = r.randint(2, 5)
    off = r.uniform(-0.4, 0.4)
    lane(s, z_hole, width=width)
    chain(s, N2, line_points(0, 0.6, off, z_hole - 1.6, k, 0.12, r))
    if r.random() < 0.5:
        s.ball(r.randint(N8, N64), r.choice([-1, 1]) * r.uniform(0.8, width / 2 - 0.4), r.uniform(2, z_hole - 1))


def fam_side_hole(s, r):
    side = r.choice([-1, 1])
    width = r.uniform(5.0, 7.0)
    hx = side * r.uniform(1.0, width / 2 - 1.1)
    z_hole = r.uniform(7.0, 12.0)
    lane(s, z_hole, width=width, hole_x=hx)
    chain(s, N2, line_points(0, 0.4, hx * 0.85, z_hole * 0.85, r.randint(1, 4), 0.1, r))


def fam_dent_run(s, r):
    width = r.uniform(4.0, 5.0)
    dent_z = r.uniform(2.5, 4.0)
    split = dent_z + r.uniform(1.5, 2.5)
    z_hole = split + r.uniform(4.0, 7.0)
    s.rect("Start", -width / 2, width / 2, -2, split, (0, dent_z), tile="dent", rails="FRL",
           dent_depth=round(r.uniform(0.18, 0.4), 2))
    s.rect("Goal", -width / 2, width / 2, split, z_hole + 2, (0, z_hole), tile="hole", rails="BRL")
    chain(s, N2, line_points(0, split - 0.8, r.uniform(-0.3, 0.3), z_hole - 1.5, r.randint(1, 4), 0.1, r))


def fam_dent_trap(s, r):
    """A dent beside the straight line: an angled shot drops into it, a straight one merges on."""
    width = r.uniform(5.0, 6.2)
    side = r.choice([-1, 1])
    dent_x = side * r.uniform(0.9, width / 2 - 1.0)
    dent_z = r.uniform(2.5, 4.5)
    split = dent_z + 1.0 + r.uniform(0.0, 1.0)
    z_hole = split + r.uniform(3.0, 6.0)
    s.rect("Start", -width / 2, width / 2, -2, split, (dent_x, dent_z), tile="dent", rails="FRL",
           dent_depth=round(r.uniform(0.25, 0.45), 2))
    hole_x = r.uniform(-0.6, 0.6)
    s.rect("Goal", -width / 2, width / 2, split, z_hole + 2, (hole_x, z_hole), tile="hole", rails="BRL")
    chain(s, N2, line_points(0, 0.4, hole_x, z_hole - 1.2, r.randint(2, 4), 0.08, r))


def fam_slalom(s, r):
    width = r.uniform(4.5, 5.8)
    z_hole = r.uniform(8.0, 13.0)
    lane(s, z_hole, width=width)
    n = r.randint(2, 4)
    side = r.choice([-1, 1])
    for i in range(n):
        z = 2.5 + (z_hole - 4.0) * i / max(1, n - 1)
        s.cone(side * r.uniform(0.5, 1.1), z, r.choice([0.8, 1.0]))
        side = -side
    chain(s, N2, line_points(0, 0.5, 0, z_hole - 1.5, r.randint(1, 3), 0.5, r))


def fam_gap_wall(s, r):
    width = r.uniform(4.5, 6.0)
    z_hole = r.uniform(8.0, 13.0)
    wall_z = r.uniform(4.0, z_hole - 3.0)
    gap = r.uniform(1.1, 2.2)
    gx = r.uniform(-(width / 2 - gap / 2 - 0.5), width / 2 - gap / 2 - 0.5)
    lane(s, z_hole, width=width)
    left_w = gx - gap / 2 + width / 2
    right_w = width / 2 - (gx + gap / 2)
    if left_w > 0.05:
        s.block(-width / 2 + left_w / 2, wall_z, left_w, 0.4)
    if right_w > 0.05:
        s.block(width / 2 - right_w / 2, wall_z, right_w, 0.4)
    chain(s, N2, [(round(gx * 0.5, 2), round(wall_z * 0.5, 2)), (round(gx, 2), round(wall_z + 1.0, 2))][: r.randint(1, 2)])


def fam_bend(s, r):
    side = r.choice([-1, 1])
    leg = r.uniform(2.5, 4.5)
    width = r.uniform(4.0, 5.2)
    across = r.uniform(3.5, 5.0)
    hw = width / 2
    s.rect("Start", -hw, hw, -2, leg, rails="FRL")
    s.rect("Corner", -hw, hw, leg, leg + width, rails="BL" if side > 0 else "BR")
    x0, x1 = (hw, hw + across) if side > 0 else (-hw - across, -hw)
    hx = side * (hw + across * r.uniform(0.35, 0.5))
    s.rect("Goal", x0, x1, leg, leg + width, (hx, leg + width / 2), tile="hole",
           rails="FBR" if side > 0 else "FBL")
    chain(s, N2, line_points(0, 0.5, side * 0.3, leg + 0.5, r.randint(1, 3), 0.15, r))


def fam_dogleg(s, r):
    side = r.choice([-1, 1])
    shift = side * r.uniform(1.0, 2.0)
    split = r.uniform(4.0, 6.5)
    z_hole = split + r.uniform(4.0, 6.0)
    s.rect("Start", -2, 2, -2, split, rails="FRL")
    s.rect("Goal", shift - 2, shift + 2, split, z_hole + 2, (shift, z_hole), tile="hole", rails="BRL")
    chain(s, N2, line_points(0, 0.5, shift * 0.7, z_hole - 1.2, r.randint(2, 4), 0.1, r))


def fam_narrow_pass(s, r):
    wide = r.uniform(4.5, 6.0)
    bridge_z0 = r.uniform(3.0, 5.0)
    bridge_len = r.uniform(2.5, 4.5)
    bx = r.uniform(-0.8, 0.8)
    z_hole = bridge_z0 + bridge_len + r.uniform(2.5, 4.0)
    s.rect("Start", -wide / 2, wide / 2, -2, bridge_z0, rails="FRL")
    s.rect("Bridge", bx - 1, bx + 1, bridge_z0, bridge_z0 + bridge_len, rails="RL" if r.random() < 0.5 else "")
    s.rect("Goal", -wide / 2, wide / 2, bridge_z0 + bridge_len, z_hole + 2, (r.uniform(-0.8, 0.8), z_hole),
           tile="hole", rails="BRL")
    chain(s, N2, line_points(0, 0.5, bx, bridge_z0 + bridge_len, r.randint(1, 3), 0.1, r))


def fam_wrong_numbers(s, r):
    width = r.uniform(5.0, 6.5)
    z_hole = r.uniform(8.0, 12.5)
    lane(s, z_hole, width=width, hole_x=r.uniform(-1.0, 1.0))
    x2 = r.uniform(-1.2, 1.2)
    s.ball(N2, x2, r.uniform(2.0, 4.0))
    s.ball(N4, x2 * r.uniform(0.3, 1.0), r.uniform(4.5, 6.5))
    for _ in range(r.randint(1, 3)):
        s.ball(r.randint(N16, N256), r.uniform(-width / 2 + 0.6, width / 2 - 0.6), r.uniform(3.0, z_hole - 1.5))


def fam_2048(s, r):
    """Eleven balls from 2 to 1024 in a row: a shot through all of them reaches 2048."""
    kind = r.choice(["straight", "diagonal", "cones", "close", "wide"])
    spacing = r.uniform(0.95, 1.05) if kind == "close" else r.uniform(1.05, 1.25)
    z0 = 1.5
    z_end = z0 + spacing * 10
    z_hole = z_end + r.uniform(2.4, 3.4)
    slope = r.uniform(-0.04, 0.04) if kind == "diagonal" else 0.0
    width = r.uniform(5.0, 6.0) if kind == "wide" else r.uniform(3.6, 4.4)
    lane(s, z_hole, width=width, hole_x=round(slope * (z_hole - z0), 2))
    pts = [(round(slope * (i * spacing), 3), round(z0 + i * spacing, 3)) for i in range(11)]
    chain(s, N2, pts)
    if kind == "cones":
        for i in range(r.randint(2, 3)):
            s.cone(r.choice([-1, 1]) * r.uniform(1.0, width / 2 - 0.4), z0 + 2 + i * 3.0, 0.8)


FAMILIES = {
    "chain_lane": fam_chain_lane, "side_hole": fam_side_hole, "dent_run": fam_dent_run, "dent_trap": fam_dent_trap, "slalom": fam_slalom,
    "gap_wall": fam_gap_wall, "bend": fam_bend, "dogleg": fam_dogleg, "narrow_pass": fam_narrow_pass,
    "wrong_numbers": fam_wrong_numbers, "2048": fam_2048,
}


def build(name, colour, design):
    """A stage from a design: ("first", index) or (family, seed)."""
    s = Stage(name, colour)
    kind, arg = design
    if kind == "first":
        first_stages()[arg](s)
    else:
        FAMILIES[kind](s, random.Random(f"{kind}:{arg}"))
    if s.goal is None:
        sys.exit(f"{name}: no hole")
    return s


# --- the target curve and the solver in the loop -------------------------------

STAGE_COUNT = 100
FIRST_SLOW_END = 40          # no stage under MIN_RATE before this one
MIN_RATE = 0.05
MAX_STEP = 2.0               # no stage more than twice as hard as the one before
MIN_2048_STAGES = 10
MAX_OFFSCREEN = 0.01
FIRM_RATE = 0.90             # stages 1-3, firm pulls
MIN_MERGES = 0.7             # merges per clear, from stage 4 on
MAX_P95_TRY = 6.0            # seconds from release to clear, fall or restart, for 95 % of the shots
ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
SELECTION = os.path.join(os.path.dirname(__file__), "stage_selection.json")
REPORT_DIR = os.path.join(ROOT, "tests", "data", "game", "solver")


def target_rate(k, r3):
    """The full grid's clear rate aimed at for stage k (4 and on): a geometric
    glide from 58 % (or just under stage 3's rate) to 12 % at stage 40, then
    slowly on to 7 % at the last stage."""
    if k <= FIRST_SLOW_END:
        start = min(0.58, 0.85 * r3)
        f = (k - 4) / (FIRST_SLOW_END - 4)
        return start * (0.12 / start) ** f
    f = (k - FIRST_SLOW_END) / (STAGE_COUNT - FIRST_SLOW_END)
    return 0.12 * (0.07 / 0.12) ** f


def colour_of(k):
    return (k - 1) % len(COLOUR_SETS)


def write_stage_files(out_dir, designs, names=None, tight=None):
    """Writes the stage templates and the stage list for `designs` into `out_dir`."""
    os.makedirs(out_dir, exist_ok=True)
    data_list = []
    for i, design in enumerate(designs):
        name = names[i] if names else f"Stage{i + 1:03d}"
        s = build(name, colour_of(i + 1), design)
        write(os.path.join(out_dir, name + ".prefab.json"), s.prefab())
        cam, focus = s.camera(tight_focus=True if tight is None else tight[i])
        data_list.append({"Prefab": name, "CameraPosition": cam, "FocusPosition": focus})
    write(os.path.join(out_dir, "StageDataList.json"), {"DataList": data_list})
    write_shared_records(out_dir)


def run_solver(args, content, csv_path, extra=()):
    svg_path = csv_path[:-4] + ".svg"
    cmd = ["nice", "-n", "10", args.solver, "--content", content, "--scenes", os.path.join(ROOT, "content", "Scenes"),
           "--csv", csv_path, "--svg", svg_path, "--jobs", str(args.jobs)] + list(extra)
    if not sys.stderr.isatty():
        cmd.append("--quiet")
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, text=True)
    if proc.returncode not in (0, 1):
        sys.exit(f"solver failed ({proc.returncode}): {' '.join(cmd)}")
    with open(csv_path) as f:
        return list(csv.DictReader(f))


def scratch_content(tmp):
    """A content folder whose Stages/ the generator fills; the rest links to content/."""
    content = os.path.join(tmp, "content")
    os.makedirs(content, exist_ok=True)
    for entry in os.listdir(os.path.join(ROOT, "content")):
        if entry != "Stages":
            os.symlink(os.path.join(ROOT, "content", entry), os.path.join(content, entry))
    return content


def evaluate(args, tmp, designs, label, tight=None, extra=()):
    """Plays `designs` over the full grid; one report row per design."""
    content = scratch_content(os.path.join(tmp, label))
    write_stage_files(os.path.join(content, "Stages"), designs, tight=tight)
    print(f"  {label}: playing {len(designs)} candidate stages over the solver's grid", file=sys.stderr)
    return run_solver(args, content, os.path.join(tmp, label + ".csv"), extra)


def fit_for_slot(row, k, prev, r3):
    rate = float(row["clear_rate"])
    if float(row["offscreen_fraction"]) > MAX_OFFSCREEN or float(row["merges_per_clear"]) < MIN_MERGES:
        return None
    if float(row["p95_try_seconds"]) > MAX_P95_TRY:
        return None
    if rate < prev / MAX_STEP * 1.02 or (k < FIRST_SLOW_END and rate < MIN_RATE * 1.2):
        return None
    target = target_rate(k, r3)
    if not (0.72 * target <= rate <= 1.35 * target):
        return None
    return abs(math.log(rate / target))


def select(args):
    tmp = tempfile.mkdtemp(prefix="quorl-stages-")
    try:
        first = [("first", i) for i in range(3)]
        firm = evaluate(args, tmp, first, "first-firm",
                        extra=("--max-angle", "20", "--min-pull", "280", "--directions", "9", "--powers", "7"))
        for row in firm:
            if float(row["clear_rate"]) < FIRM_RATE:
                sys.exit(f"stage {row['stage']} clears {row['clear_rate']} of firm pulls, under {FIRM_RATE}")
        first_rows = evaluate(args, tmp, first, "first")
        r3 = float(first_rows[2]["clear_rate"])
        rng = random.Random(args.seed)
        pool = []
        for family in FAMILIES:
            for _ in range(args.per_family * (2 if family == "2048" else 1)):
                pool.append((family, rng.randrange(1 << 30)))
        rows = evaluate(args, tmp, pool, "pool")
        # The clipped focus loses a ball that turns back: such candidates get the whole-course focus.
        loose = [i for i, row in enumerate(rows) if float(row["offscreen_fraction"]) > MAX_OFFSCREEN * 0.5]
        tight = [True] * len(pool)
        if loose:
            again = evaluate(args, tmp, [pool[i] for i in loose], "pool-wide", tight=[False] * len(loose))
            for i, row in zip(loose, again):
                rows[i] = row
                tight[i] = False
        chosen = first[:]
        chosen_tight = [True] * 3
        rates = [float(r["clear_rate"]) for r in first_rows]
        used, families = set(), ["first"] * 3
        reach_2048 = 0
        for k in range(4, STAGE_COUNT + 1):
            best = None
            want_2048 = reach_2048 < MIN_2048_STAGES and k % 8 == 0
            for i, row in enumerate(rows):
                if i in used:
                    continue
                score = fit_for_slot(row, k, rates[-1], r3)
                if score is None:
                    continue
                family = pool[i][0]
                if family in families[-2:]:
                    score += 1.0
                score += 0.05 * families.count(family)
                if want_2048 and row["reaches_2048"] == "yes":
                    score -= 2.0
                if best is None or score < best[0]:
                    best = (score, i)
            if best is None:
                sys.exit(f"no candidate lands on the curve at stage {k} (target {target_rate(k, r3):.3f}, "
                         f"previous {rates[-1]:.3f}); enlarge the pool (--per-family)")
            i = best[1]
            used.add(i)
            chosen.append(pool[i])
            chosen_tight.append(tight[i])
            families.append(pool[i][0])
            rates.append(float(rows[i]["clear_rate"]))
            reach_2048 += rows[i]["reaches_2048"] == "yes"
        if reach_2048 < MIN_2048_STAGES:
            sys.exit(f"only {reach_2048} stages reach 2048 (need {MIN_2048_STAGES}); enlarge the pool")
        return [{"design": list(d), "tightFocus": t} for d, t in zip(chosen, chosen_tight)]
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def check_report(rows):
    """The curve's rules over the final report; returns the failures."""
    failures = []
    prev = None
    for row in rows:
        k, rate = int(row["stage"]), float(row["clear_rate"])
        if k <= 3 and float(row["firm_clear_rate"]) < FIRM_RATE:
            failures.append(f"stage {k}: firm pulls clear {row['firm_clear_rate']}")
        if prev is not None and rate < prev / MAX_STEP:
            failures.append(f"stage {k}: {rate:.3f} is more than {MAX_STEP}x harder than {prev:.3f}")
        if k < FIRST_SLOW_END and rate < MIN_RATE:
            failures.append(f"stage {k}: {rate:.3f} under {MIN_RATE}")
        if float(row["offscreen_fraction"]) > MAX_OFFSCREEN:
            failures.append(f"stage {k}: ball off-screen in {row['offscreen_fraction']} of its frames")
        if float(row["p95_try_seconds"]) > MAX_P95_TRY:
            failures.append(f"stage {k}: 95 % of the tries take up to {row['p95_try_seconds']} s")
        prev = rate
    if sum(r["reaches_2048"] == "yes" for r in rows) < MIN_2048_STAGES:
        failures.append("fewer than 10 stages reach 2048")
    return failures


def tutorial_pulls_clear(args, content):
    """Stage 1 with straight pulls of the tutorial's length (reference units)."""
    failed = []
    for pull in (250, 260, 300):
        rc = subprocess.run([args.solver, "--content", content, "--first", "1", "--trace", "0", str(pull)],
                            stdout=subprocess.DEVNULL).returncode
        if rc != 0:
            failed.append(pull)
    return failed


def main():
    parser = argparse.ArgumentParser(description="Generates the stages with the solver in the loop.")
    parser.add_argument("--solver", default=os.path.join(ROOT, "build", "tools", "solver", "quorl_solver"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--seed", type=int, default=2048)
    parser.add_argument("--per-family", type=int, default=40, help="candidates per design family")
    parser.add_argument("--write-only", action="store_true",
                        help=f"rewrite the stages of {os.path.relpath(SELECTION, ROOT)} without a new selection")
    args = parser.parse_args()
    if not args.write_only and not os.access(args.solver, os.X_OK):
        sys.exit(f"no solver at {args.solver}: build the quorl_solver target or pass --solver")
    if args.write_only:
        with open(SELECTION) as f:
            selection = json.load(f)["stages"]
    else:
        selection = select(args)
        write(SELECTION, {"stages": selection})
    out = os.path.join(ROOT, "content", "Stages")
    for old in os.listdir(out):
        if old.startswith("Stage") and old.endswith(".prefab.json"):
            os.remove(os.path.join(out, old))
    write_stage_files(out, [tuple(s["design"]) for s in selection], tight=[s["tightFocus"] for s in selection])
    print(f"{len(selection)} stages written to {os.path.normpath(out)}")
    if args.write_only:
        return
    rows = run_solver(args, os.path.join(ROOT, "content"), os.path.join(REPORT_DIR, "solver.csv"))
    failures = check_report(rows)
    failed_pulls = tutorial_pulls_clear(args, os.path.join(ROOT, "content"))
    if failed_pulls:
        failures.append(f"stage 1 is not cleared by a straight pull of {failed_pulls} reference units")
    if failures:
        sys.exit("the stages miss the curve:\n  " + "\n  ".join(failures))
    print(f"report written to {os.path.relpath(REPORT_DIR, ROOT)}/solver.csv and .svg")


if __name__ == "__main__":
    main()
