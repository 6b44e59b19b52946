#!/usr/bin/python3
"""Generates the stages under content/Stages/: stage templates (prefab form,
written compactly), the stage list with each entry's camera, focus and finish
view, colour sets, ball looks and tuning records.

Stages 1-3 are fixed designs for a first-time player. The rest come from
parametrised design families (straight and bent greens, narrow passes, dents,
gaps, cone slaloms, lanes of balls that invite a merge chain, 2048 runs, and
courses with the elements of course_elements.py: slopes, ice and sand,
one-way gates, spinners, sliding walls and bumpers). The generator builds a
pool of candidates, plays every candidate over the solver's full grid of
shots, and fills the 300 designed stages in order with candidates whose clear
rate lands on the target curve (stage_checks.py holds the rules):

  * stages 1-3 clear on at least 90 % of firm pulls (>= 280 units of the
    750x1334 reference canvas, within 20 degrees of straight down) and stage 1
    also clears with a straight pull of 250-300 units (the tutorial's hint);
  * no stage more than twice as hard as the one before, none under 5 % before
    stage 100 and none under 3 %; from stage 20 every 10th stage a breather
    (at least 1.5 times the median of the 9 before); each element kind first
    on a breather with its hint line (INTRO_SLOTS), later in harder uses;
  * 2048 reachable on at least 40 entries; merges on the way from stage 4 on;
    no two designed stages with the same layout;
  * the moving ball on screen above the banner in at least 99 % of its
    frames, 95 % of the tries over within 6 s, at most 30 % empty sky in the
    start view, the finish (hole and last merge) at least a third of the
    screen's height in the finish view, every label within its ball.

Entries 301-999 remix stages 41-300 in a fixed order (mirrored in a new
colour set, recoloured, mirrored in a third set), each played like the others.

The candidates run as Dask tasks (play_entries), each task the C++ solver on
a few entries: on the cluster at --scheduler ADDRESS (every worker needs this
checkout and the solver at the same path), else on a local cluster of --jobs
worker processes. The rows depend only on the entries, so the output is the
same byte for byte for any worker count, local or on a cluster, and a task
lost with its worker runs again elsewhere. The final list is played once more
and its report (solver.csv and .svg, with the content's columns) is written
under tests/data/game/solver/; the run fails when an entry misses a rule.

Run from the repository root after building the solver (Debian's python3 with
python3-distributed):
    tools/solver/make_stages.py [--scheduler ADDRESS | --jobs N] [--cache FILE]
    tools/solver/make_stages.py --write-only [--entries N --out DIR]   (replay the last selection)
"""
import argparse
import csv
import hashlib
import json
import math
import os
import random
import shutil
import subprocess
import sys
import statistics
import tempfile
import time

import course_elements as ce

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
    # Bold digits advance about 0.70 em: every label stays within 85 % of its ball's width.
    return [0.62, 0.56, 0.40, 0.30][digits - 1]


LABEL_ADVANCE_EM = 0.70


def label_fit(i):
    """A label's width as a share of its ball's width (the label is scaled with the ball)."""
    return len(LABELS[i]) * LABEL_ADVANCE_EM * label_size(i)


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
        self.kinds = set()
        self.numbers = []
        self.ball_places = []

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
        self.kinds.add("dent")
        dp = gp + "/Dent"
        self.stripe.append(dp + "/Pit")
        # Dent.SetDepth: pit scale y = depth, position y = -0.5 - depth (the Dent object sits 0.5 up).
        pit = obj("Pit", (0, -0.5 - depth, 0), (2 * DENT_GAP, depth, 2 * DENT_GAP),
                  components=[renderer(PRIMITIVES["Cube"]), box_collider(friction=0.4, rolling=GREEN_ROLLING)])
        return obj("Dent", (0, 0.5, 0), components=[{"type": "Dent", "fields": {"dent": dp + "/Pit"}}], children=[pit])

    def cone(self, x, z, size=1.0):
        self.kinds.add("cone")
        name = f"Cone{len(self.cones) + 1}"
        self.cones.append(self.path(name))
        self.children.append(obj(name, (x, 0.35 * size, z), (0.5 * size, 0.35 * size, 0.5 * size), components=[
            renderer(PRIMITIVES["Cone"]),
            {"type": "MeshCollider", "fields": {"mesh": "Cone", "convex": True,
                                                "material": {"bounciness": 0.3}}}]))

    def block(self, x, z, sx, sz, h=0.5):
        self.kinds.add("block")
        name = f"Block{len([c for c in self.children if c['name'].startswith('Block')]) + 1}"
        self.simple.append(self.path(name))
        self.children.append(obj(name, (x, h / 2, z), (sx, h, sz),
                                 components=[renderer(PRIMITIVES["Cube"]), box_collider(bounce=0.4, friction=0.1)]))

    def ball(self, number_index, x, z):
        self.kinds.add("ball")
        self.numbers.append(number_index)
        self.ball_places.append((x, z))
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

    def merge_places(self):
        """Where the stage balls a chain from 2 can merge lie (a 64 with no 32 before it is not one)."""
        have = set(self.numbers)
        return [p for n, p in zip(self.numbers, self.ball_places) if all(i in have for i in range(n))]

    def finish_box(self):
        """The hole's tile and the mergeable stage ball nearest to it (the last merge on the way in)."""
        gx, gz = self.goal
        x0, x1, z0, z1 = gx - 1.0, gx + 1.0, gz - 1.0, gz + 1.0
        if self.merge_places():
            bx, bz = min(self.merge_places(), key=lambda p: math.hypot(p[0] - gx, p[1] - gz))
            x0, x1, z0, z1 = min(x0, bx - 0.4), max(x1, bx + 0.4), min(z0, bz - 0.4), max(z1, bz + 0.4)
        return x0, x1, z0, z1

    def camera(self, tight_focus=True):
        """Start view, focus and finish view for this course (see fit_view):
        the start shows the whole course with at most MAX_SKY of the screen
        above it; the focus, taken once the ball has covered half the way,
        frames what is left of it; the finish view, taken once the ball is
        as near the hole as the last stage ball on the way, frames the hole
        and that ball (at least FINISH_FILL of the screen's height)."""
        x0, x1, z0, z1, top = self.reach_box()
        cam = fit_view(box_points(x0, x1, z0, z1, top), START_BOTTOM_PX, TOP_PX, SIDE_PX, lowest=True,
                       max_sky=MAX_SKY * 0.9)
        gx, gz = self.goal
        if tight_focus:
            # The camera glides once the ball is within 1/sqrt(2) of its start
            # distance to the goal; from then on it is near the goal's end.
            reach = 0.78 * math.hypot(gx, gz)
            x0, x1 = max(x0, gx - reach), min(x1, gx + reach)
            z0, z1 = max(z0, gz - reach), min(z1, gz + reach)
        focus = fit_view(box_points(x0, x1, z0, z1, top), FOCUS_BOTTOM_PX, TOP_PX, SIDE_PX)
        # The finish view holds the hole and the last stage ball, the green
        # behind the hole (where a ball that overshoots rolls) and as much of
        # the green either side as still lets the finish fill FINISH_FILL of
        # the screen's height.
        radius = self.finish_radius()
        bx0, bx1, bz0, bz1, _ = self.reach_box()
        fb = self.finish_box()
        finish_points = box_points(*fb, 0.3)
        for half in FINISH_HALF_WIDTHS:
            fx0, fx1 = min(fb[0], max(bx0, gx - half)), max(fb[1], min(bx1, gx + half))
            fz0, fz1 = max(bz0, fb[2] - FINISH_MARGIN), bz1
            finish = fit_view(box_points(fx0, fx1, fz0, fz1, top), FOCUS_BOTTOM_PX, TOP_PX, SIDE_PX)
            if screen_fill(finish, finish_points) >= FINISH_FILL:
                break
        return cam, focus, finish, round(radius, 3)

    def finish_radius(self):
        """How near the goal the ball is as it passes the last stage ball on the way in."""
        gx, gz = self.goal
        if not self.merge_places():
            return 1.2
        bx, bz = min(self.merge_places(), key=lambda p: math.hypot(p[0] - gx, p[1] - gz))
        return max(1.2, math.hypot(bx - gx, bz - gz) - 0.2)

    def framing(self, views):
        """What the report says of the views: the share of the start view
        above the course (empty sky) and the finish's share of the finish
        view's height."""
        cam, _, finish, _ = views
        x0, x1, z0, z1, top = self.reach_box()
        far = max(project(cam, p)[1] for p in box_points(x0, x1, z0, z1, 0.0))
        sky = max(0.0, 1.0 - far / SCREEN[1])
        return round(sky, 4), round(screen_fill(finish, box_points(*self.finish_box(), 0.3)), 4)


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
MAX_SKY = 0.30                # no start view with more of the screen above the course
FINISH_FILL = 1.0 / 3.0       # the hole and the last merge fill this share of the height
FINISH_MARGIN = 0.3
FINISH_HALF_WIDTHS = (2.2, 2.0, 1.8, 1.6, 1.4, 1.2)  # green shown either side of the hole, widest first


def screen_fill(cam, points):
    """The share of the screen's height the points span in the view from `cam`."""
    ys = [project(cam, p)[1] for p in points]
    return (max(ys) - min(ys)) / SCREEN[1]


def box_points(x0, x1, z0, z1, top):
    return [(x, y, z) for x in (x0, x1) for y in (0.0, top) for z in (z0, z1)]


def fit_view(points, bottom_px, top_px, side_px, lowest=False, max_sky=None):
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
    # between: `lowest` puts its near end on the bottom line, else centred;
    # with `max_sky` the camera moves back (the course rises on the screen)
    # until no more than that share of the screen is left above the course.
    height = round(high + 1e-3, 3)
    if not lowest:
        return [round(cx, 3), height, round((lo + hi) * 0.5, 3)]
    z = math.floor(hi * 1000) / 1000
    if max_sky is not None:
        ground = [(p[0], 0.0, p[2]) for p in points]
        def sky(zc):
            return 1.0 - max(project([cx, height, zc], p)[1] for p in ground) / SCREEN[1]
        steps = 40
        for i in range(steps + 1):
            zc = hi - (hi - lo) * i / steps
            if sky(zc) <= max_sky or i == steps:
                z = math.floor(zc * 1000) / 1000
                break
    return [round(cx, 3), height, z]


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


# --- courses with the elements that act on balls (course_elements.py) -------

def _elements():
    import types
    return types.SimpleNamespace(obj=obj, renderer=renderer, box_collider=box_collider, material=material,
                                 PRIMITIVES=PRIMITIVES)


def place_element(s, kind, r, z_lo, z_hi, width, hard):
    """One element of `kind` somewhere in [z_lo, z_hi] on a lane of `width`; `hard` puts it in the way."""
    el = _elements()
    z = r.uniform(z_lo, z_hi)
    half = width / 2
    if kind == "bumper":
        x = r.uniform(-0.3, 0.3) if hard else r.choice([-1, 1]) * r.uniform(0.9, max(0.95, half - 0.6))
        ce.bumper(el, s, round(x, 2), round(z, 2), radius=r.choice([0.3, 0.35, 0.4]), kick=round(r.uniform(2.6, 3.6), 2))
    elif kind in ("sand", "ice"):
        depth = r.uniform(1.2, 2.6) if hard else r.uniform(0.8, 1.5)
        ce.patch(el, s, kind, 0.0, round(z, 2), round(width - 0.2, 2), round(depth, 2))
    elif kind == "slope":
        yaw = r.choice([90, -90]) if hard else r.choice([0, 30, -30])
        ce.slope(el, s, 0.0, round(z, 2), round(width - 0.2, 2), round(r.uniform(1.2, 2.4), 2), yaw,
                 push=round(r.uniform(1.2, 2.6) if hard else r.uniform(0.8, 1.6), 2))
    elif kind == "gate":
        ce.gate(el, s, 0.0, round(z, 2), round(width - 0.2, 2), 0.0)
    elif kind == "slider":
        wall = r.uniform(0.8, 1.6) if hard else r.uniform(0.6, 1.0)
        ce.slider(el, s, 0.0, round(z, 2), round(wall, 2), 0.3, (round(half - wall / 2 - 0.15, 2), 0.0),
                  period=r.uniform(2.0, 4.0), phase=r.random())
    elif kind == "spinner":
        arm = min(width - 0.6, r.uniform(1.6, 2.6) if hard else r.uniform(1.2, 1.8))
        ce.spinner(el, s, round(r.uniform(-0.4, 0.4), 2), round(z, 2), round(arm, 2),
                   r.choice([-1, 1]) * r.uniform(50, 110) if hard else r.choice([-1, 1]) * r.uniform(40, 70))
    else:
        raise ValueError(kind)


def fam_element(kind):
    """A lane with one to three `kind` elements in the way and a merge chain."""
    def family(s, r):
        width = r.uniform(4.0, 5.6)
        z_hole = r.uniform(7.0, 13.0)
        lane(s, z_hole, width=width, hole_x=round(r.uniform(-0.8, 0.8), 2))
        count = r.randint(1, 3 if kind in ("bumper", "spinner") else 2)
        for i in range(count):
            lo = 2.0 + (z_hole - 5.0) * i / count
            place_element(s, kind, r, lo, lo + (z_hole - 5.0) / count, width, hard=r.random() < 0.6)
        chain(s, N2, line_points(0, 0.4, 0, z_hole - 1.4, r.randint(1, 4), 0.15, r))
    return family


def fam_mixed(s, r):
    """Two different elements on one course, past their first stages."""
    kinds = r.sample(ce.KIND_ORDER, 2)
    width = r.uniform(4.4, 5.8)
    z_hole = r.uniform(9.0, 14.0)
    lane(s, z_hole, width=width, hole_x=round(r.uniform(-0.8, 0.8), 2))
    place_element(s, kinds[0], r, 2.2, z_hole / 2 - 0.5, width, hard=r.random() < 0.5)
    place_element(s, kinds[1], r, z_hole / 2 + 0.5, z_hole - 3.0, width, hard=r.random() < 0.5)
    chain(s, N2, line_points(0, 0.4, 0, z_hole - 1.4, r.randint(2, 5), 0.15, r))


def fam_element_2048(s, r):
    """The 2 to 1024 chain with an element beside the way."""
    kind = r.choice(ce.KIND_ORDER)
    fam_2048(s, r)
    el = _elements()
    z = r.uniform(4.0, 10.0)
    if kind == "bumper":
        ce.bumper(el, s, round(r.choice([-1, 1]) * 1.5, 2), round(z, 2))
    elif kind in ("sand", "ice"):
        ce.patch(el, s, kind, 0.0, round(z, 2), 3.4, round(r.uniform(0.8, 1.6), 2))
    elif kind == "slope":
        ce.slope(el, s, 0.0, round(z, 2), 3.4, 1.2, 0, push=round(r.uniform(0.6, 1.2), 2))
    elif kind == "gate":
        ce.gate(el, s, 0.0, round(z, 2), 3.4)
    elif kind == "slider":
        ce.slider(el, s, 0.0, round(z, 2), 0.6, 0.3, (1.3, 0.0), period=r.uniform(3.0, 4.5), phase=r.random())
    else:
        ce.spinner(el, s, round(r.choice([-1, 1]) * 1.4, 2), round(z, 2), 0.9, r.choice([-1, 1]) * 60)


def fam_intro(kind):
    """A kind's first stage: short and forgiving, the element plainly in the way."""
    def family(s, r):
        width = r.uniform(3.6, 4.4)
        z_hole = r.uniform(5.5, 7.5)
        lane(s, z_hole, width=width)
        el = _elements()
        z = round(z_hole * r.uniform(0.45, 0.6), 2)
        if kind == "bumper":
            ce.bumper(el, s, round(r.choice([-1, 1]) * (width / 2 - 0.7), 2), z)
        elif kind in ("sand", "ice"):
            ce.patch(el, s, kind, 0.0, z, round(width - 0.2, 2), 1.0)
        elif kind == "slope":
            ce.slope(el, s, 0.0, z, round(width - 0.2, 2), 1.2, 0, push=1.0)
        elif kind == "gate":
            ce.gate(el, s, 0.0, z, round(width - 0.2, 2))
        elif kind == "slider":
            ce.slider(el, s, 0.0, z, 0.6, 0.3, (round(width / 2 - 0.45, 2), 0.0), period=3.5, phase=r.random())
        else:
            ce.spinner(el, s, round(r.choice([-1, 1]) * 0.9, 2), z, 1.0, r.choice([-1, 1]) * 45)
        chain(s, N2, [(0, round(z - 1.2, 2))])
    return family


FAMILIES = {
    "chain_lane": fam_chain_lane, "side_hole": fam_side_hole, "dent_run": fam_dent_run, "dent_trap": fam_dent_trap, "slalom": fam_slalom,
    "gap_wall": fam_gap_wall, "bend": fam_bend, "dogleg": fam_dogleg, "narrow_pass": fam_narrow_pass,
    "wrong_numbers": fam_wrong_numbers, "2048": fam_2048,
    "mixed": fam_mixed, "element_2048": fam_element_2048,
}
for _kind in ce.KIND_ORDER:
    FAMILIES["el_" + _kind] = fam_element(_kind)
    FAMILIES["intro_" + _kind] = fam_intro(_kind)


def family_kinds(family):
    """The element kinds a family may use (it may not come before their first stage)."""
    if family.startswith("el_") or family.startswith("intro_"):
        return {family.split("_", 1)[1]}
    if family in ("mixed", "element_2048"):
        return set(ce.KIND_ORDER)
    return set()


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

import stage_checks as checks  # noqa: E402

STAGE_COUNT = checks.DESIGNED
ENTRY_COUNT = checks.ENTRIES
REMIX_FROM = 41
FIRST_SLOW_END = 40
MIN_MERGES = 0.7             # merges per clear, from stage 4 on
# A kind's first stage (a breather with its hint), one at most every 30 stages up to 200.
# The kinds whose first stages clear most often come first, where breathers are easiest.
INTRO_SLOTS = {"slope": 20, "ice": 50, "gate": 80, "spinner": 110, "slider": 140, "bumper": 170, "sand": 200}
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SELECTION = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stage_selection.json")
MAX_P95_TRY = 6.0            # seconds from release to clear, fall or restart, for 95 % of the shots
REPORT_DIR = os.path.join(ROOT, "tests", "data", "game", "solver")
BATCH = 2                    # entries per task


def base_rate(k, r3):
    """The full grid's clear rate aimed at for stage k (4 and on) between
    breathers: a glide from 58 % (or just under stage 3's rate) to 12 % at
    stage 40, on to 8.5 % at 100 and 5.5 % at the last designed stage."""
    if k <= FIRST_SLOW_END:
        start = min(0.58, 0.85 * r3)
        return start * (0.12 / start) ** ((k - 4) / (FIRST_SLOW_END - 4))
    if k <= 100:
        return 0.12 * (0.085 / 0.12) ** ((k - FIRST_SLOW_END) / 60)
    return 0.085 * (0.055 / 0.085) ** ((k - 100) / (STAGE_COUNT - 100))


def is_breather(k):
    return k >= checks.BREATHER_FROM and k % checks.BREATHER_EVERY == 0


def target_rate(k, r3):
    return base_rate(k, r3) * (1.75 if is_breather(k) else 1.0)


def colour_of(k):
    return (k - 1) % len(COLOUR_SETS)


def write_compact(path, data):
    with open(path, "w") as f:
        json.dump(data, f, separators=(",", ":"))
        f.write("\n")


def entry_data(entry, built):
    cam, focus, finish, radius = built.camera(tight_focus=entry.get("tight", True))
    if entry.get("mirror"):
        cam, focus, finish = ([-v[0]] + v[1:] for v in (cam, focus, finish))
    d = {"Prefab": entry["name"], "CameraPosition": cam, "FocusPosition": focus, "FinishPosition": finish,
         "FinishRadius": radius}
    if entry.get("mirror"):
        d["Mirror"] = True
    if entry.get("colour") is not None:
        d["ColorIndex"] = entry["colour"]
    if entry.get("hint"):
        d["Hint"] = entry["hint"]
    if entry.get("top"):
        d["TopNumber"] = entry["top"]
    return d


def write_entries(out_dir, entries):
    """The stage templates the entries name (each once, compact) and the stage list."""
    os.makedirs(out_dir, exist_ok=True)
    built = {}
    data = []
    for e in entries:
        if e["name"] not in built:
            built[e["name"]] = build(e["name"], e["base_colour"], tuple(e["design"]))
            write_compact(os.path.join(out_dir, e["name"] + ".prefab.json"), built[e["name"]].prefab())
        data.append(entry_data(e, built[e["name"]]))
    write_compact(os.path.join(out_dir, "StageDataList.json"), {"DataList": data})
    write_shared_records(out_dir)
    return built


def play_entries(entries, solver, root, extra=()):
    """One Dask task: report rows (dicts, the solver's CSV columns) for
    `entries` in order; the stage column is the entry's index within the batch
    plus one. The task writes its entries' stage files into a scratch content
    folder of its own (the rest of the content linked) and runs the C++ solver
    on them with one job; the rows depend only on the entries, so any number
    of workers, local or on a cluster, and any re-run of a task after a lost
    worker give the same rows."""
    tmp = tempfile.mkdtemp(prefix="quorl-stage-task-")
    try:
        content = os.path.join(tmp, "content")
        os.makedirs(content)
        for name in os.listdir(os.path.join(root, "content")):
            if name != "Stages":
                os.symlink(os.path.join(root, "content", name), os.path.join(content, name))
        write_entries(os.path.join(content, "Stages"), entries)
        csv_path = os.path.join(tmp, "report.csv")
        cmd = [solver, "--content", content, "--scenes", os.path.join(root, "content", "Scenes"),
               "--csv", csv_path, "--svg", os.path.join(tmp, "report.svg"), "--jobs", "1", "--quiet"] + list(extra)
        proc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if proc.returncode not in (0, 1):
            raise RuntimeError(f"solver failed ({proc.returncode}) on {entries}: {proc.stderr.strip()}")
        with open(csv_path) as f:
            return list(csv.DictReader(f))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def entry_key(entry, extra, solver):
    """What an entry's report row depends on: its stage file, its list entry, the grid and the solver."""
    built = build(entry["name"], entry["base_colour"], tuple(entry["design"]))
    text = json.dumps([built.prefab(), entry_data(entry, built), list(extra), os.path.getmtime(solver)],
                      sort_keys=True)
    return hashlib.sha1(text.encode()).hexdigest()


def framing_of(entry, built):
    return built.framing(built.camera(tight_focus=entry.get("tight", True)))


class Evaluator:
    """Plays entries over the solver's grid as Dask tasks: on the cluster at
    --scheduler, else on a local cluster of worker processes."""

    def __init__(self, args):
        os.environ["PYTHONPATH"] = os.path.dirname(os.path.abspath(__file__)) + os.pathsep + \
            os.environ.get("PYTHONPATH", "")
        from dask.distributed import Client, LocalCluster
        self.args = args
        self.cluster = None
        if args.scheduler:
            self.client = Client(args.scheduler)
        else:
            self.cluster = LocalCluster(n_workers=args.jobs, threads_per_worker=1, processes=True,
                                        dashboard_address=None, host="127.0.0.1")
            self.client = Client(self.cluster)
        here = os.path.dirname(os.path.abspath(__file__))
        for module in ("course_elements.py", "stage_checks.py", "make_stages.py"):
            self.client.upload_file(os.path.join(here, module))

    def close(self):
        self.client.close()
        if self.cluster:
            self.cluster.close()

    def evaluate(self, entries, label, extra=()):
        """Report rows for `entries`, in order. With --cache, rows of entries
        played before (the same stage file, stage list entry, grid and solver)
        come from the cache file."""
        keys = [entry_key(e, extra, self.args.solver) for e in entries]
        cache = {}
        if self.args.cache and os.path.exists(self.args.cache):
            with open(self.args.cache) as f:
                cache = json.load(f)
        todo = [i for i, k in enumerate(keys) if k not in cache]
        if todo:
            fresh = self.play([entries[i] for i in todo], label, extra)
            for i, row in zip(todo, fresh):
                cache[keys[i]] = row
            if self.args.cache:
                with open(self.args.cache + ".tmp", "w") as f:
                    json.dump(cache, f)
                os.replace(self.args.cache + ".tmp", self.args.cache)
        return [dict(cache[k]) for k in keys]

    def play(self, entries, label, extra=()):
        from dask.distributed import as_completed
        # The tasks name this file as the module "make_stages", which the
        # workers import from the uploaded copy (run as a script it is
        # __main__, which they cannot import).
        import make_stages
        batches = [entries[i:i + BATCH] for i in range(0, len(entries), BATCH)]
        futures = [self.client.submit(make_stages.play_entries, b, self.args.solver, ROOT, list(extra),
                                      pure=False, key=f"{label}-{i}") for i, b in enumerate(batches)]
        tty = sys.stderr.isatty()
        print(f"  {label}: {len(entries)} entries in {len(batches)} tasks", file=sys.stderr)
        started = time.time()
        step = max(1, len(futures) // 10)
        for done, _ in enumerate(as_completed(futures), 1):
            if not tty and (done % step == 0 or done == len(futures)):
                print(f"  {done}/{len(futures)} tasks, {time.time() - started:.0f} s", file=sys.stderr, flush=True)
            if tty:
                left = (time.time() - started) * (len(futures) - done) / done
                bar = "#" * (30 * done // len(futures))
                print(f"\r  [{bar:<30}] {done}/{len(futures)} tasks, {time.time() - started:.0f} s, "
                      f"{left:.0f} s left ", end="", file=sys.stderr, flush=True)
        if tty:
            print(file=sys.stderr)
        rows = []
        for f in futures:
            rows.extend(f.result())
        if len(rows) != len(entries):
            sys.exit(f"{label}: {len(rows)} report rows for {len(entries)} entries")
        return rows


def fit_for_slot(row, family, k, rates, r3):
    rate = float(row["clear_rate"])
    if float(row["offscreen_fraction"]) > checks.MAX_OFFSCREEN * 0.8:
        return None
    if float(row["p95_try_seconds"]) > MAX_P95_TRY * 0.95:  # a margin for the mirrored remixes
        return None
    if float(row["merges_per_clear"]) < (0.25 if family.startswith("intro_") else MIN_MERGES):
        return None
    prev = rates[-1]
    if rate < prev / checks.MAX_STEP * 1.03 or rate < checks.MIN_RATE * 1.25:
        return None
    if k < checks.EARLY_END and rate < checks.MIN_RATE_EARLY * 1.15:
        return None
    if is_breather(k):
        if rate < checks.BREATHER_GAIN * 1.06 * statistics.median(rates[-9:]):
            return None
    target = target_rate(k, r3)
    # After a breather easier than the glide the curve comes down in steps of
    # at most twice as hard.
    lower = max(0.72 * target, prev / checks.MAX_STEP * 1.03)
    upper = max(1.35 * target, lower * 1.5)
    target = max(target, lower * 1.15)
    # A kind's first stage only needs to be a breather: the nearest to the target wins.
    if not family.startswith("intro_") and not (lower <= rate <= upper):
        return None
    return abs(math.log(rate / target))


def candidate_entry(design, k, name=None, tight=True):
    return {"design": list(design), "name": name or f"Stage{k:03d}", "base_colour": colour_of(k), "tight": tight}


def select(args, ev):
    first = [("first", i) for i in range(3)]
    firm = ev.evaluate([candidate_entry(d, i + 1) for i, d in enumerate(first)], "first-firm",
                       extra=("--max-angle", "20", "--min-pull", "280", "--directions", "9", "--powers", "7"))
    for i, row in enumerate(firm):
        if float(row["clear_rate"]) < checks.FIRM_RATE:
            sys.exit(f"stage {i + 1} clears {row['clear_rate']} of firm pulls, under {checks.FIRM_RATE}")
    first_rows = ev.evaluate([candidate_entry(d, i + 1) for i, d in enumerate(first)], "first")
    r3 = float(first_rows[2]["clear_rate"])
    rng = random.Random(args.seed)
    pool = []
    for family in FAMILIES:
        n = args.per_family
        if family.startswith("intro_"):
            n = max(4, args.per_family // 4)
        elif family in ("2048", "element_2048"):
            n = args.per_family * 2
        for _ in range(n):
            pool.append((family, rng.randrange(1 << 30)))
    # More candidates from each family's own sequence (the ones above keep their seeds).
    for family in FAMILIES:
        more = random.Random(f"{args.seed}:{family}")
        for _ in range(args.more_per_family // (4 if family.startswith("intro_") else 1)):
            pool.append((family, more.randrange(1 << 30)))
    built = [build("Candidate", 0, d) for d in pool]
    framing = [b.framing(b.camera()) for b in built]
    keep = [i for i, f in enumerate(framing) if f[0] <= checks.MAX_SKY and f[1] >= checks.FINISH_FILL]
    print(f"  {len(keep)} of {len(pool)} candidates frame their start and finish", file=sys.stderr)
    pool = [pool[i] for i in keep]
    built = [built[i] for i in keep]
    rows = ev.evaluate([candidate_entry(d, 4, f"Candidate{i:04d}") for i, d in enumerate(pool)], "pool")
    if args.cache:
        with open(args.cache + ".pool.json", "w") as f:
            json.dump([[list(d), r] for d, r in zip(pool, rows)], f)
    layout = [checks.fingerprint(b.prefab()) for b in built]
    chosen, rates = first[:], [float(r["clear_rate"]) for r in first_rows]
    families, used, reach_2048 = ["first"] * 3, set(), 0
    fingerprints = {checks.fingerprint(build(f"Stage{i + 1:03d}", colour_of(i + 1), d).prefab()) for i, d in enumerate(first)}
    for k in range(4, STAGE_COUNT + 1):
        intro = next((kind for kind, slot in INTRO_SLOTS.items() if slot == k), None)
        introduced = {kind for kind, slot in INTRO_SLOTS.items() if slot < k}
        want_2048 = reach_2048 < checks.MIN_2048_STAGES + 4 and k % 6 == 0
        best = None
        for i, row in enumerate(rows):
            if i in used or layout[i] in fingerprints:
                continue
            family = pool[i][0]
            kinds = built[i].kinds & set(ce.KIND_ORDER)
            if intro:
                if family != "intro_" + intro:
                    continue
            elif family.startswith("intro_") or not kinds <= introduced:
                continue
            score = fit_for_slot(row, family, k, rates, r3)
            if score is None:
                continue
            if family in families[-2:]:
                score += 1.0
            score += 0.03 * families.count(family)
            if want_2048 and row["reaches_2048"] == "yes":
                score -= 2.0
            if best is None or score < best[0]:
                best = (score, i)
        if best is None:
            near = sorted((abs(math.log(max(float(r["clear_rate"]), 1e-4) / target_rate(k, r3))), pool[i][0],
                           r["clear_rate"], r["offscreen_fraction"], r["merges_per_clear"])
                          for i, r in enumerate(rows) if i not in used)[:8]
            print("  nearest unused candidates:", *near, sep="\n    ", file=sys.stderr)
            sys.exit(f"no candidate lands on the curve at stage {k} (target {target_rate(k, r3):.3f}, "
                     f"previous {rates[-1]:.3f}{', intro of ' + intro if intro else ''}); enlarge the pool (--per-family)")
        i = best[1]
        used.add(i)
        fingerprints.add(layout[i])
        chosen.append(pool[i])
        families.append(pool[i][0])
        rates.append(float(rows[i]["clear_rate"]))
        reach_2048 += rows[i]["reaches_2048"] == "yes"
    return [{"design": list(d)} for d in chosen]


def entries_of(selection):
    """The 999 entries: the designed stages, then remixes of stages 41-300
    in a fixed order (mirrored in a new colour set, recoloured, mirrored
    again in a third colour set)."""
    entries = []
    for k, s in enumerate(selection, 1):
        family = s["design"][0]
        hint = ce.KIND_HINTS[family.split("_", 1)[1]] if family.startswith("intro_") else ""
        entries.append({"design": s["design"], "name": f"Stage{k:03d}", "base_colour": colour_of(k),
                        "tight": True, "hint": hint})
    span = STAGE_COUNT - REMIX_FROM + 1
    r = 0
    while len(entries) < ENTRY_COUNT:
        base = entries[REMIX_FROM - 1 + r % span]
        round_ = r // span
        entries.append({"design": base["design"], "name": base["name"], "base_colour": base["base_colour"],
                        "tight": True, "mirror": round_ % 2 == 0,
                        "colour": (base["base_colour"] + 1 + round_) % len(COLOUR_SETS)})
        r += 1
    return entries


def write_report(rows, entries, built, stages_dir):
    """The report for the shipped content: the solver's columns with the
    content's (fingerprint, element kinds, label fit) and the views'
    (empty sky, finish fill)."""
    content = checks.content_columns(stages_dir)
    out = []
    for k, (row, e, c) in enumerate(zip(rows, entries, content), 1):
        sky, fill = framing_of(e, built[e["name"]])
        row = dict(row)
        row["stage"] = str(k)
        row.update({"fingerprint": c["fingerprint"], "colour_set": c["colour_set"],
                    "element_kinds": c["element_kinds"],
                    "label_fit": c["label_fit"], "empty_sky": f"{sky:.4f}", "finish_fill": f"{fill:.4f}",
                    "stars_reachable": row["stars_reachable"], "hint": c["hint"],
                    "remix_of": "" if k <= STAGE_COUNT else e["name"][5:].lstrip("0")})
        out.append(row)
    fields = list(out[0].keys())
    fields.remove("error")
    fields.append("error")
    os.makedirs(REPORT_DIR, exist_ok=True)
    with open(os.path.join(REPORT_DIR, "solver.csv"), "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=fields, lineterminator="\n")
        w.writeheader()
        w.writerows(out)
    write_svg(out, os.path.join(REPORT_DIR, "solver.svg"))
    return out


def write_svg(rows, path):
    """Clear rate per entry (bars; breathers darker, a kind's first stage marked), 999 wide."""
    n, bw, left, top, h = len(rows), 2, 50, 40, 300
    width = left + n * bw + 30
    ys = lambda v: top + h - v * h  # noqa: E731
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{top + h + 60}" '
             f'font-family="sans-serif" font-size="11">',
             f'<rect width="{width}" height="{top + h + 60}" fill="#f6fbff"/>',
             f'<text x="{left}" y="22" font-size="15" font-weight="bold">Clear rate per stage over the shot grid '
             f'(1-300 designed, 301-{n} remixes; dark: breathers, red ticks: a new element)</text>']
    for v in (0.05, 0.25, 0.5, 0.75, 1.0):
        parts.append(f'<line x1="{left}" x2="{width - 20}" y1="{ys(v):.1f}" y2="{ys(v):.1f}" stroke="#ccd"/>'
                     f'<text x="8" y="{ys(v) + 4:.1f}">{int(v * 100)} %</text>')
    for i, r in enumerate(rows):
        k = i + 1
        rate = float(r["clear_rate"])
        colour = "#2d6a9f" if is_breather(k) else "#8fb8de"
        if k > STAGE_COUNT:
            colour = "#4f8a55" if is_breather(k) else "#a9d1a9"
        x = left + i * bw
        parts.append(f'<rect x="{x}" y="{ys(rate):.1f}" width="{bw}" height="{h * rate:.1f}" fill="{colour}"/>')
        if r["hint"]:
            parts.append(f'<line x1="{x + 1}" x2="{x + 1}" y1="{top + h}" y2="{top + h + 10}" stroke="#d22" '
                         f'stroke-width="2"/><text x="{x - 10}" y="{top + h + 24}" fill="#d22">{k}</text>')
    for k in range(100, n + 1, 100):
        parts.append(f'<text x="{left + (k - 1) * bw - 8}" y="{top + h + 44}">{k}</text>')
    parts.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(parts) + "\n")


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
    parser = argparse.ArgumentParser(description="Generates the stages with the solver in the loop, on Dask.")
    parser.add_argument("--solver", default=os.path.join(ROOT, "build", "tools", "solver", "quorl_solver"))
    parser.add_argument("--scheduler", help="ADDRESS of a running Dask scheduler (default: a local cluster)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1, help="local worker processes")
    parser.add_argument("--seed", type=int, default=2048)
    parser.add_argument("--per-family", type=int, default=30, help="candidates per design family")
    parser.add_argument("--more-per-family", type=int, default=40,
                        help="further candidates per family, each family from its own seed sequence")
    parser.add_argument("--write-only", action="store_true",
                        help=f"rewrite the stages of {os.path.relpath(SELECTION, ROOT)} without a new selection")
    parser.add_argument("--cache", help="a file keeping played entries' rows across runs (content in the making)")
    parser.add_argument("--out", default=os.path.join(ROOT, "content", "Stages"), help="the stage folder to fill")
    parser.add_argument("--entries", type=int, default=ENTRY_COUNT,
                        help="with --write-only --check-only: play only the first N entries")
    args = parser.parse_args()
    args.solver = os.path.abspath(args.solver)
    if not os.access(args.solver, os.X_OK):
        sys.exit(f"no solver at {args.solver}: build the quorl_solver target or pass --solver")
    started = time.time()
    ev = Evaluator(args)
    try:
        if args.write_only:
            with open(SELECTION) as f:
                selection = json.load(f)["stages"]
        else:
            selection = select(args, ev)
            write(SELECTION, {"stages": selection})
        entries = entries_of(selection)[:args.entries]
        out = os.path.abspath(args.out)
        os.makedirs(out, exist_ok=True)
        for old in os.listdir(out):
            if old.startswith("Stage") and old.endswith(".prefab.json"):
                os.remove(os.path.join(out, old))
        rows = ev.evaluate(entries, "final")
        for e, row in zip(entries, rows):
            e["top"] = int(row["top_number"])
        built = write_entries(out, entries)
        print(f"{len(entries)} entries written to {os.path.normpath(out)}", file=sys.stderr)
        if out != os.path.abspath(os.path.join(ROOT, "content", "Stages")):
            # Content in the making: its report rows beside it, no checks.
            with open(os.path.join(out, "report.csv"), "w", newline="") as f:
                w = csv.DictWriter(f, fieldnames=list(rows[0].keys()), lineterminator="\n")
                w.writeheader()
                for k, row in enumerate(rows, 1):
                    w.writerow(dict(row, stage=str(k)))
            print(f"done in {time.time() - started:.0f} s", file=sys.stderr)
            return
        report = write_report(rows, entries, built, out)
    finally:
        ev.close()
    failures = checks.check(report)
    failed_pulls = tutorial_pulls_clear(args, os.path.join(ROOT, "content"))
    if failed_pulls:
        failures.append(f"stage 1 is not cleared by a straight pull of {failed_pulls} reference units")
    print(f"report written to {os.path.relpath(REPORT_DIR, ROOT)}/solver.csv and .svg; "
          f"{time.time() - started:.0f} s; curve {checks.curve_figures(report)}", file=sys.stderr)
    if failures:
        sys.exit("the stages miss the curve:\n  " + "\n  ".join(failures[:60]))


if __name__ == "__main__":
    main()
