#!/usr/bin/env python3
"""Writes the gameplay objects of the MainGame and MainGameUi scenes: the
camera, the stage manager, the player ball with its controller, gauge, trail
and effects, the in-game manager, the debug manager, and the in-game UI with
the banner area. Objects of the same
name already in the target scene files are replaced, others are kept.

    python3 tools/solver/make_scenes.py [SCENE_DIR]    (default content/Scenes; the tests use tests/data/game/Scenes)
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_stages import (BALL_COLOURS, PRIMITIVES, SIZE_RATES, ball_material, label_size, material, obj,
                         renderer)

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))


def rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
                                                 "pivot": list(pivot), "anchoredPosition": list(pos),
                                                 "sizeDelta": list(size)}}


def image(rgba, **extra):
    f = {"color": list(rgba)}
    f.update(extra)
    return {"type": "Image", "fields": f}


def text(value, size, rgba=(1, 1, 1, 1), bold=True, align=4):
    return {"type": "Text", "fields": {"color": list(rgba), "text": value, "fontSize": size, "alignment": align,
                                       "bold": bold, "raycastTarget": False}}


def canvas(order):
    return [{"type": "Canvas", "fields": {"sortingOrder": order}},
            {"type": "CanvasScaler", "fields": {"uiScaleMode": 1, "referenceResolution": [750, 1334],
                                                "matchWidthOrHeight": 0.5}}]


def effect(name, colours, count, speed, size, gravity, cone, lifetime, active=False):
    return obj(name, components=[{"type": "ParticleSystem", "fields": {
        "duration": 1.0, "loop": False, "playOnAwake": True, "startLifetime": lifetime, "startSpeed": speed,
        "startSize": size, "palette": [list(c) + [1.0] for c in colours], "gravityModifier": gravity,
        "bursts": [{"time": 0.0, "count": count}], "shapeRadius": 0.3, "coneAngle": cone, "maxParticles": 400}}],
        active=active)


CONFETTI = [(1, 0.3, 0.3), (1, 0.85, 0.2), (0.3, 0.75, 1), (0.5, 0.9, 0.4), (1, 0.55, 0.9), (1, 1, 1)]
GOLD = [(1, 0.85, 0.2), (1, 0.95, 0.6), (1, 0.7, 0.1), (1, 1, 1)]


def main_game_objects():
    ball_r = 0.5 * SIZE_RATES[0] * 0.5
    grow = {"name": "Grow", "keys": [{"time": 0.0, "scale": [1, 1, 1]}, {"time": 0.09, "scale": [1.35, 1.35, 1.35]},
                                     {"time": 0.18, "scale": [0.92, 0.92, 0.92]}, {"time": 0.26, "scale": [1, 1, 1]}],
            "loop": False, "speed": 1.0}
    number = obj("Number", components=[{"type": "TextMesh", "fields": {
        "text": "2", "fontSize": label_size(0), "color": list(BALL_COLOURS[0][1]) + [1.0], "bold": True,
        "faceCamera": True, "cameraOffset": 0.5}}])
    collider = obj("Collider", tag="Player", components=[{"type": "SphereCollider", "fields": {
        "radius": 0.5, "material": {"dynamicFriction": 0.4, "staticFriction": 0.4, "bounciness": 0.3}}}])
    model = obj("Model", scale=(0.5, 0.5, 0.5), components=[
        renderer(PRIMITIVES["Sphere"], ball_material(0)),
        {"type": "Animator", "fields": {"states": [grow]}}], children=[collider, number])
    ball = obj("PlayerBall", (0, ball_r, 0), components=[
        {"type": "Rigidbody", "fields": {"mass": 1.0, "drag": 0.3, "angularDrag": 0.3}},
        {"type": "PlayerBall", "fields": {"ballDataList": "BallDataList", "meshRenderer": "PlayerBall/Model",
                                          "modelTransform": "PlayerBall/Model", "numberTransform": "PlayerBall/Model/Number",
                                          "numberText": "PlayerBall/Model/Number", "gameOverLineY": -10.0,
                                          "playerAnimator": "PlayerBall/Model"}},
        {"type": "BlobShadow", "fields": {"size": 2 * ball_r * 1.7, "opacity": 0.55}}], children=[model])
    # The gauge rides on the ball and turns about it: an arrow pointing the
    # way the shot goes, filling with the power.
    gauge = obj("Gauge", active=False, components=[
        rect((0.5, 0.5), (0.5, 0.5), (0, 0), (86, 230), pivot=(0.5, -0.28)),
        {"type": "PowerGauge", "fields": {"powerGaugeImage": "GaugeCanvas/GaugeAnchor/Gauge/Fill",
                                          "gaugeTransform": "GaugeCanvas/GaugeAnchor/Gauge"}}],
        children=[
            obj("Back", components=[rect((0, 0), (1, 1)), image((0.12, 0.16, 0.12, 0.35), sprite="Game/Arrow")]),
            obj("Fill", components=[rect((0, 0), (1, 1), size=(-16, -16)),
                                    image((1, 0.55, 0.12, 1), sprite="Game/Arrow", type=1, fillMethod=1,
                                          fillOrigin=0, fillAmount=0)]),
        ])
    anchor = obj("GaugeAnchor", components=[rect((0, 0), (0, 0)), {"type": "ScreenAnchor", "fields": {
        "target": "PlayerBall"}}], children=[gauge])
    return [
        obj("Main Camera", (0, 6.0, -6.8), euler=(45, 0, 0), tag="MainCamera", components=[
            {"type": "Camera", "fields": {"backgroundColor": [0.56, 0.83, 0.96, 1], "fieldOfView": 60}},
            {"type": "CameraController", "fields": {"followSpeed": 5.0}}]),
        obj("Directional Light", euler=(50, -30, 0), components=[{"type": "Light"}]),
        obj("StageManager", components=[{"type": "StageManager", "fields": {
            "stageDataList": "StageDataList", "stageSettings": "StageSettings", "cameraTransform": "Main Camera",
            "clearEffectObj": "Effects/ClearEffect", "clearEffect2048Obj": "Effects/ClearEffect2048"}}]),
        ball,
        obj("Trail", components=[{"type": "PlayerTrail"}]),
        obj("PlayerBallController", components=[
            {"type": "PlayerBallController", "fields": {"playerBallSettings": "PlayerBallSettings",
                                                        "playerBall": "PlayerBall", "powerGauge": "GaugeCanvas/GaugeAnchor/Gauge",
                                                        "playerTrail": "Trail", "growEffect": "Effects/GrowEffect"}},
            {"type": "PlayerInput", "fields": {"inputSettings": "InputSettings"}}]),
        obj("Effects", children=[
            effect("GrowEffect", GOLD, 80, 3.5, 0.2, 0.3, 180, 1.0),
            effect("ClearEffect", CONFETTI, 160, 7.0, 0.3, 1.0, 35, 2.2),
            effect("ClearEffect2048", GOLD + CONFETTI, 240, 8.0, 0.32, 0.8, 40, 2.4),
        ]),
        obj("InGameManager", components=[{"type": "InGameManager", "fields": {
            "playerBallController": "PlayerBallController", "stageManager": "StageManager",
            "cameraController": "Main Camera"}}]),
        # Binds the debug console's tuning values to the settings records (idle with debug mode off).
        obj("DebugManager", components=[{"type": "DebugManager", "fields": {
            "stageSettings": "StageSettings", "playerBallSettings": "PlayerBallSettings",
            "inputSettings": "InputSettings"}}]),
        obj("GaugeCanvas", components=canvas(5), children=[anchor]),
        obj("MainGameScene", components=[{"type": "MainGameScene", "fields": {
            "mainCamera": "Main Camera", "inGameManager": {"path": "InGameManager", "component": "InGameManager"}}}]),
    ]


def ui_objects():
    # The clear panel sits below the middle so the hole and its confetti stay in view.
    panel = obj("GameClear", active=False, components=[
        rect((0.5, 0.5), (0.5, 0.5), (0, -190), (560, 400)), image((1, 1, 1, 0.96), sprite="UI/RoundedPanel"),
        {"type": "GameClearUI", "fields": {"nextButton": "MainGameUi/GameClear/NextButton"}}], children=[
        obj("Title", components=[rect((0.5, 1), (0.5, 1), (0, -95), (520, 120)), text("CLEAR!", 100, (1, 0.55, 0.1, 1))]),
        obj("NextButton", components=[rect((0.5, 0), (0.5, 0), (0, 105), (420, 140)),
                                      image((0.25, 0.74, 0.33, 1), sprite="UI/RoundedButton"),
                                      {"type": "Button", "fields": {"targetGraphic": {"path": "MainGameUi/GameClear/NextButton", "component": "Image"}}}],
            children=[obj("Label", components=[rect((0, 0), (1, 1)), text("NEXT", 72)])]),
    ])
    tutorial = obj("Tutorial", active=False, components=[rect((0, 0), (1, 1)), image((0, 0, 0, 0.22))], children=[
        obj("Track", components=[rect((0.5, 0.5), (0.5, 0.5), (0, -150), (90, 260), pivot=(0.5, 0.5)),
                                 image((1, 1, 1, 0.75), sprite="Game/Arrow")], euler=(0, 0, 180)),
        obj("Hand", components=[rect((0.5, 0.5), (0.5, 0.5), (40, -40), (150, 188), pivot=(0.27, 0.92)),
                                image((1, 0.86, 0.72, 1), sprite="Game/Hand"),
                                {"type": "DragHint", "fields": {"from": [40, -40], "to": [40, -300], "period": 1.6}}]),
        obj("Hint", components=[rect((0.5, 0.5), (0.5, 0.5), (0, -400), (720, 90)),
                                text("PULL DOWN AND RELEASE", 48)]),
    ])
    # The strip along the bottom kept free for the banner; BannerAreaCanvas sizes its height.
    banner_area = obj("BannerArea", components=[rect((0, 0), (1, 0), (0, 0), (0, 160), pivot=(0.5, 0)),
                                                image((1, 1, 1, 0.18), raycastTarget=False)])
    ui = obj("MainGameUi", components=canvas(10) + [{"type": "MainGameUiScene", "fields": {
        "restartButton": "MainGameUi/RestartButton", "levelText": "MainGameUi/LevelText",
        "gameClearUI": "MainGameUi/GameClear", "titleText": "MainGameUi/Title", "tutorial": "MainGameUi/Tutorial",
        "errorText": "MainGameUi/ErrorText"}},
        {"type": "BannerAreaCanvas", "fields": {"bannerAreaImageTr": "MainGameUi/BannerArea"}}], children=[
        banner_area,
        obj("LevelText", components=[rect((0.5, 1), (0.5, 1), (0, -110), (700, 130)),
                                     text("STAGE", 96, (1, 1, 1, 1))]),
        obj("RestartButton", active=False, components=[
            rect((1, 1), (1, 1), (-78, -110), (104, 104)), image((1, 1, 1, 0.92), sprite="Game/Disc"),
            {"type": "Button", "fields": {"targetGraphic": {"path": "MainGameUi/RestartButton", "component": "Image"}}}],
            children=[obj("Icon", components=[rect((0, 0), (1, 1), size=(-14, -14)),
                                              image((0.2, 0.45, 0.6, 1), sprite="Game/Restart", raycastTarget=False)])]),
        obj("Title", active=False, components=[rect((0.5, 0.5), (0.5, 0.5), (0, 330), (720, 170)),
                                               text("QUORL", 150, (1, 0.85, 0.2, 1))]),
        tutorial,
        panel,
        obj("ErrorText", active=False, components=[rect((0.5, 0.5), (0.5, 0.5), (0, 0), (720, 500)),
                                                   text("", 30, (0.85, 0.1, 0.1, 1), bold=True)]),
    ])
    return [ui]


def merge(path, objects):
    doc = {"objects": []}
    if os.path.exists(path):
        with open(path) as f:
            doc = json.load(f)
    names = {o["name"] for o in objects}
    kept = [o for o in doc.get("objects", []) if o["name"] not in names and o["name"] != "Stage"]
    doc["objects"] = kept + objects
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "content", "Scenes")
    os.makedirs(out, exist_ok=True)
    merge(os.path.join(out, "MainGame.scene.json"), main_game_objects())
    merge(os.path.join(out, "MainGameUi.scene.json"), ui_objects())
    print("scenes written to", out)


if __name__ == "__main__":
    main()
