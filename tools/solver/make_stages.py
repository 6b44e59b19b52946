#!/usr/bin/env python3
"""Writes the stage content under content/Stages/ from the stage designs below:
the stage templates (prefab format), the stage list, colour sets, ball looks
and tuning records. The greens are laid out with the same sizing rule as the
Green component (borders and rails around a 2 x 2 centre); dents with the
Dent rule. Run from the repository root:  python3 tools/solver/make_stages.py
"""
import json
import math
import os
import sys

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "content", "Stages")

# Shot and hole tuning (the player ball's mass and drag are in the MainGame scene).
TUNING = {"AddPower": 9.0, "VelocityMax": 2.6, "GravityRadius": 1.8, "GravityForce": 9.0}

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


def box_collider(trigger=False, size=None, center=None, bounce=None, friction=None):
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
        comps = [box_collider(friction=0.4)]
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
                  components=[renderer(PRIMITIVES["Cube"]), box_collider(friction=0.4)])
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

    def camera(self):
        """The start view: the camera at 45 degrees (the scene's pitch, 60 degree
        vertical view, 9:16 screen) placed so the course's far end sits just
        below the stage label and its near end in the lower third, leaving room
        below to pull."""
        gx, gz = self.goal
        pitch, half_fov, aspect = math.radians(45), math.radians(30), 9 / 16
        far_px, near_px = 160, 720  # on a 960 pixel tall screen, from the top

        def depression(px):
            return pitch + math.atan((px - 480) / 480 * math.tan(half_fov))

        far_k, near_k = 1 / math.tan(depression(far_px)), 1 / math.tan(depression(near_px))
        depth = self.hi[1] - self.lo[1]
        height = depth / (far_k - near_k)
        # Wide greens: high enough that the near end's width fits the screen.
        half_width = (self.hi[0] - self.lo[0]) * 0.5 + 0.4
        half_hfov = math.atan(math.tan(half_fov) * aspect)
        view_depth = math.hypot(height, height * near_k) * math.cos(depression(near_px) - pitch)
        height *= max(1.0, half_width / (view_depth * math.tan(half_hfov) * 0.95))
        cx = (self.lo[0] + self.hi[0]) * 0.5
        cam = [round(cx, 2), round(height, 2), round(self.lo[1] - height * near_k, 2)]
        focus = [round(gx * 0.8, 2), 5.2, round(gz - 5.6, 2)]
        return cam, focus


# --- the stages, in play order -------------------------------------------------
# The ball starts at (0, 0, 0) and is shot towards +z.

N2, N4, N8, N16, N32, N64, N128, N256, N512, N1024, N2048 = range(11)


def lane(s, z_hole, width=4.0, start_back=2.0, beyond=2.0, hole_x=0.0, rails="FBRL"):
    """One straight green from behind the start to past the hole, the hole in its centre tile."""
    s.rect("Green", -width / 2, width / 2, -start_back, z_hole + beyond, (hole_x, z_hole), tile="hole", rails=rails)


def stages():
    out = []

    def add(colour, build):
        s = Stage(f"Stage{len(out) + 1:03d}", colour)
        build(s)
        out.append(s)

    # 1: the straight pull.
    add(0, lambda s: lane(s, 9.0))
    # 2: a longer straight green.
    add(0, lambda s: lane(s, 11.0))
    # 3: merge of two: a 2 on the line.
    add(1, lambda s: (lane(s, 10.0), s.ball(N2, 0, 4.5)))
    # 4: chain 2 → 4 → 8.
    add(1, lambda s: (lane(s, 11.0), s.ball(N2, 0, 3.5), s.ball(N4, 0, 6.5)))
    # 5: the hole off to one side: an angled shot.
    add(2, lambda s: lane(s, 9.0, width=6.0, hole_x=1.6))
    # 6: a wrong number on the line: go round the 4.
    add(2, lambda s: (lane(s, 10.0, width=5.0), s.ball(N4, 0, 5.0)))
    # 7: a dent on the way.
    def dent_lane(s):
        s.rect("Start", -2, 2, -2, 5, (0, 3.0), tile="dent", rails="FRL")
        s.rect("Goal", -2, 2, 5, 11, (0, 9.0), tile="hole", rails="BRL")
    add(3, dent_lane)
    # 8: cones to thread between.
    add(3, lambda s: (lane(s, 11.0, width=5.0), s.cone(-0.9, 5.5), s.cone(0.9, 5.5), s.cone(0, 8.0, 0.8)))
    # 9: chain of three: 2 → 4 → 8 → 16.
    add(0, lambda s: (lane(s, 12.0), s.ball(N2, 0, 3.0), s.ball(N4, 0, 5.5), s.ball(N8, 0, 8.0)))
    # 10: a block in front of the hole: bank off the side rail.
    add(1, lambda s: (lane(s, 10.0, width=5.0), s.block(0, 6.5, 2.2, 0.4)))
    # 11: narrow gap between two blocks.
    add(2, lambda s: (lane(s, 11.0, width=5.0), s.block(-1.45, 6.0, 1.9, 0.5), s.block(1.45, 6.0, 1.9, 0.5)))
    # 12: a wrong number ahead and a right one off the line.
    add(3, lambda s: (lane(s, 11.0, width=6.0), s.ball(N2, 1.0, 4.5), s.ball(N8, 0, 5.5)))
    # 13: a knocked-loose ball: push the 4 into the hole area? No: knock it aside and follow.
    add(0, lambda s: (lane(s, 11.0, width=5.0), s.ball(N8, 0.35, 5.0), s.ball(N2, -0.6, 7.5)))
    # 14: an L: forward, then right along the second green (bank off the back rail).
    def ell(s):
        s.rect("Start", -2, 2, -2, 6, rails="FRL")
        s.rect("Corner", -2, 2, 6, 10, rails="BL")
        s.rect("Goal", 2, 7, 6, 10, (3.6, 7.6), tile="hole", rails="FBR")
    add(1, ell)
    # 15: dent before a 2.
    def dent_merge(s):
        s.rect("Start", -2, 2, -2, 5, (0, 3.0), tile="dent", rails="FRL")
        s.rect("Goal", -2, 2, 5, 12, (0, 10.0), tile="hole", rails="BRL")
        s.ball(N2, 0, 7.0)
    add(2, dent_merge)
    # 16: cones and a merge.
    add(3, lambda s: (lane(s, 12.0, width=5.0), s.cone(0, 4.0), s.ball(N2, 1.0, 7.0), s.cone(-1.0, 9.0)))
    # 17: long chain to 32.
    add(0, lambda s: (lane(s, 13.0), s.ball(N2, 0, 2.5), s.ball(N4, 0, 4.5), s.ball(N8, 0, 6.5),
                      s.ball(N16, 0, 8.5)))
    # 18: diagonal chain to the side hole.
    add(1, lambda s: (lane(s, 10.0, width=6.0, hole_x=-1.6), s.ball(N2, -0.5, 3.5), s.ball(N4, -1.0, 6.5)))
    # 19: narrow gap off-centre.
    add(2, lambda s: (lane(s, 11.0, width=5.0), s.block(-0.95, 6.0, 2.9, 0.5), s.block(1.95, 6.0, 0.9, 0.5)))
    # 20: avoid two wrong numbers.
    add(3, lambda s: (lane(s, 11.0, width=6.0), s.ball(N4, -0.8, 5.0), s.ball(N8, 0.8, 5.0)))
    # 21: two dents.
    def two_dents(s):
        s.rect("Start", -2, 2, -2, 4, (0, 2.5), tile="dent", rails="FRL", dent_depth=0.35)
        s.rect("Mid", -2, 2, 4, 8, (0, 6.0), tile="dent", rails="RL", dent_depth=0.25)
        s.rect("Goal", -2, 2, 8, 13, (0, 11.0), tile="hole", rails="BRL")
    add(0, two_dents)
    # 22: wall with a gap and a merge behind it.
    add(1, lambda s: (lane(s, 12.0, width=5.0), s.block(-1.5, 5.0, 1.8, 0.4), s.block(1.5, 5.0, 1.8, 0.4),
                      s.ball(N2, 0, 8.0)))
    # 23: L to the left with a merge.
    def ell_left(s):
        s.rect("Start", -2, 2, -2, 6, rails="FRL")
        s.rect("Corner", -2, 2, 6, 10, rails="BR")
        s.rect("Goal", -7, -2, 6, 10, (-3.6, 7.6), tile="hole", rails="FBL")
        s.ball(N2, 0, 5.0)
    add(2, ell_left)
    # 24: slalom of cones.
    add(3, lambda s: (lane(s, 12.0, width=5.0), s.cone(-0.8, 3.5), s.cone(0.8, 6.0), s.cone(-0.8, 8.5)))
    # 25: 2048 with a perfect shot: 1024 waiting after the chain's growth … a 2 grows through a line of equals.
    def to_2048(s, offsets):
        lane(s, 15.0, width=4.0)  # the 2048 ball waits clear of the hole's rim
        z = 1.6
        for i, x in enumerate(offsets):
            s.ball(i, x, z)
            z += 1.15
    add(0, lambda s: to_2048(s, [0] * 11))
    # 26: knock a loose ball into the way? a 16 blocks the line; go round with a merge of 2.
    add(1, lambda s: (lane(s, 12.0, width=6.0), s.ball(N16, 0, 6.0), s.ball(N2, -1.2, 4.0)))
    # 27: 2048 along a slight diagonal.
    add(2, lambda s: to_2048(s, [0.0, 0.03, 0.06, 0.09, 0.12, 0.15, 0.18, 0.21, 0.24, 0.27, 0.3]))
    # 28: dent, gap and merge.
    def combo(s):
        s.rect("Start", -2, 2, -2, 5, (0, 3.0), tile="dent", rails="FRL", dent_depth=0.3)
        s.rect("Goal", -2, 2, 5, 13, (0, 11.0), tile="hole", rails="BRL")
        s.block(-1.45, 7.0, 1.9, 0.4)
        s.block(1.45, 7.0, 1.9, 0.4)
        s.ball(N2, 0, 9.0)
    add(3, combo)
    # 29: 2048 with cones beside the line.
    def to_2048_cones(s):
        to_2048(s, [0] * 11)
        s.cone(-1.2, 6.0, 0.8)
        s.cone(1.2, 9.0, 0.8)
    add(0, to_2048_cones)
    # 30: the side hole behind wrong numbers.
    add(1, lambda s: (lane(s, 12.0, width=6.0, hole_x=1.6), s.ball(N4, 0.6, 6.0), s.ball(N2, -0.2, 3.5),
                      s.ball(N8, 1.6, 9.0)))
    # 31: a long run with everything.
    def finale(s):
        s.rect("Start", -2, 2, -2, 5, (0, 3.0), tile="dent", rails="FRL", dent_depth=0.25)
        s.rect("Goal", -2, 2, 5, 15, (0, 13.0), tile="hole", rails="BRL")
        s.ball(N2, 0, 6.5)
        s.ball(N4, 0, 9.0)
        s.cone(-1.2, 8.0, 0.8)
        s.cone(1.2, 8.0, 0.8)
    add(2, finale)
    return out


def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    data_list = []
    for s in stages():
        if s.goal is None:
            sys.exit(f"{s.name}: no hole")
        write(os.path.join(OUT, s.name + ".prefab.json"), s.prefab())
        cam, focus = s.camera()
        data_list.append({"Prefab": s.name, "CameraPosition": cam, "FocusPosition": focus})
    write(os.path.join(OUT, "StageDataList.json"), {"DataList": data_list})
    write(os.path.join(OUT, "GroundColorDataList.json"), colour_sets())
    balls = [{"Number": 2 << i, "SizeRate": SIZE_RATES[i], "Material": ball_material(i),
              "NumberColor": list(BALL_COLOURS[i][1]) + [1.0], "NumberSize": label_size(i)} for i in range(11)]
    write(os.path.join(OUT, "BallDataList.json"), {"DataList": balls})
    dot = obj("Dot", (0, -0.24, 0), (0.09, 0.004, 0.09), components=[
        renderer(PRIMITIVES["Cylinder"], material("Trail", (1, 1, 1), unlit=True))])
    trail = obj("TrailMark", children=[dot])
    write(os.path.join(OUT, "TrailMark.prefab.json"), trail)
    write(os.path.join(OUT, "PlayerBallSettings.json"),
          {"AddPower": TUNING["AddPower"], "VelocityMax": TUNING["VelocityMax"], "TrailInterval": 0.16,
           "TrailSphereObjectPrefab": "TrailMark"})
    write(os.path.join(OUT, "StageSettings.json"),
          {"GravityRadius": TUNING["GravityRadius"], "GravityForce": TUNING["GravityForce"]})
    write(os.path.join(OUT, "InputSettings.json"), {"MaxAmountDistance": 500.0, "MaxDirectionDistance": 500.0})
    print(f"{len(data_list)} stages written to {os.path.normpath(OUT)}")


if __name__ == "__main__":
    main()
