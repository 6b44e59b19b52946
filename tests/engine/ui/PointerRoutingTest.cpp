// Pointer routing and widget behaviour on a real canvas (540×960 screen,
// canvas scaled from 750×1334), stepped headless.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/rx/Observable.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIStreams.h"
#include "engine/ui/Widgets.h"

using namespace Engine;
using namespace Engine::UI;

namespace
{

// Gives each test an empty canvas on a screen of fixed size, so positions can be written in canvas
// units and converted with one known scale. Pointer input goes straight to the event system,
// without a window or a device.
class PointerRouting : public ::testing::Test
{
protected:
    Testing::FrameRunner runner;
    Transform* root = nullptr;
    Canvas* canvas = nullptr;

    // The screen size is set before the canvas exists, and the frame at the end runs with the
    // canvas in place before a test adds widgets. The event system is static, so its reset drops
    // whatever pointer or focus state an earlier test left.
    void SetUp() override
    {
        Graphics::SetTargetSize(540, 960);
        EventSystem::Reset();
        canvas = MakeCanvas("Canvas", 0);
        root = canvas->GetTransform();
        runner.Step();
    }
    // Resets again so that no pointer or focus state outlives the objects of this test.
    void TearDown() override { EventSystem::Reset(); }

    Canvas* MakeCanvas(const char* name, int order)
    {
        auto* go = GameObject::Create(name);
        auto* c = go->AddComponent<Canvas>();
        // Canvases with a higher order lie on top of lower ones and are hit first.
        c->SortOrder = order;
        go->AddComponent<RectTransform>();
        go->AddComponent<CanvasScaler>()->ReferenceResolution = {750.f, 1334.f};
        return c;
    }

    // A box in canvas units: centre offset from the canvas centre, size.
    template <class W = Image> W* Box(const char* name, Transform* parent, glm::vec2 centre, glm::vec2 size)
    {
        auto* go = GameObject::Create(name);
        // Passing false keeps the local values instead of preserving the world position, so the
        // box starts in its parent's space.
        go->GetTransform()->SetParent(parent, false);
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchoredPosition(centre);
        rt->SetSizeDelta(size);
        // Plain boxes return their Image. Widgets get an Image on the same object as well, which
        // is what some tests read the tint from, and return the widget itself.
        if constexpr (std::is_same_v<W, Image>)
            return go->AddComponent<Image>();
        else
        {
            go->AddComponent<Image>();
            return go->AddComponent<W>();
        }
    }

    // Canvas units (from the centre) to screen pixels: scale 540/750.
    static glm::vec2 Px(glm::vec2 canvasPoint)
    {
        // The canvas centre is at pixel (270, 480). Canvas x = 150 becomes 270 + 150 * 0.72 = 378.
        return glm::vec2(270.f, 480.f) + canvasPoint * (540.f / 750.f);
    }

    // Press and release happen at the same point with no frame between them, so the click is
    // already delivered when this returns.
    void Tap(glm::vec2 canvasPoint)
    {
        EventSystem::Dispatch({0, Px(canvasPoint), PointerPhase::Down});
        EventSystem::Dispatch({0, Px(canvasPoint), PointerPhase::Up});
    }
};

TEST_F(PointerRouting, TopmostWidgetGetsTheClick)
{
    auto* under = Box<Button>("Under", root, {0, 0}, {300, 300});
    auto* over = Box<Button>("Over", root, {50, 0}, {100, 100}); // later sibling: drawn on top
    int underClicks = 0, overClicks = 0;
    under->OnClick.AddListener([&] { ++underClicks; });
    over->OnClick.AddListener([&] { ++overClicks; });

    // Both buttons cover x = 50: the lower one spans -150 to 150, the upper one 0 to 100. Only the
    // upper one may count it.
    Tap({50, 0});
    EXPECT_EQ(overClicks, 1);
    EXPECT_EQ(underClicks, 0);
    // Outside the upper button but still on the lower one.
    Tap({-100, 0});
    EXPECT_EQ(underClicks, 1);
    Tap({400, 400}); // on nothing
    EXPECT_EQ(underClicks + overClicks, 2);
}

TEST_F(PointerRouting, HigherSortOrderCanvasIsOnTopAndChildLabelsPassToTheirButton)
{
    auto* below = Box<Button>("Below", root, {0, 0}, {200, 200});
    // Order 10 against 0 for the fixture's canvas. Both buttons have the same size and place, so
    // only the canvas order decides between them.
    Canvas* popup = MakeCanvas("Popup", 10);
    auto* top = Box<Button>("Top", popup->GetTransform(), {0, 0}, {200, 200});
    // A label inside the button: its hit goes to the button above it.
    auto* label = GameObject::Create("Label");
    label->GetTransform()->SetParent(top->GetTransform(), false);
    // The label covers the middle of the button, exactly where the tap lands, so it is the first
    // thing hit and has no click handler of its own.
    label->AddComponent<RectTransform>()->SetSizeDelta({100, 50});
    label->AddComponent<Text>()->SetText("OK");
    runner.Step();
    int belowClicks = 0, topClicks = 0;
    below->OnClick.AddListener([&] { ++belowClicks; });
    top->OnClick.AddListener([&] { ++topClicks; });
    Tap({0, 0});
    EXPECT_EQ(topClicks, 1);
    EXPECT_EQ(belowClicks, 0);

    // With the popup hidden, the canvas below gets the click.
    popup->GetGameObject()->SetActive(false);
    // Runs a frame with the popup inactive before the tap is repeated.
    runner.Step();
    Tap({0, 0});
    EXPECT_EQ(belowClicks, 1);
}

TEST_F(PointerRouting, NonRaycastTargetsAndDisabledButtonsTakeNoClicks)
{
    auto* button = Box<Button>("Button", root, {0, 0}, {200, 200});
    // A later sibling and larger than the button, so it would take the tap if it were a raycast
    // target.
    auto* cover = Box("Cover", root, {0, 0}, {400, 400});
    cover->RaycastTarget = false;
    int clicks = 0;
    button->OnClick.AddListener([&] { ++clicks; });
    Tap({0, 0});
    EXPECT_EQ(clicks, 1);
    // The click count must stay at 1, and the button shows its disabled colour at once, without a
    // frame in between.
    button->SetInteractable(false);
    Tap({0, 0});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->GetComponent<Image>()->Tint(), button->DisabledColor);
}

TEST_F(PointerRouting, ClickNeedsTheReleaseOverThePressedWidget)
{
    auto* a = Box<Button>("A", root, {-200, 0}, {150, 150});
    auto* b = Box<Button>("B", root, {200, 0}, {150, 150});
    int aClicks = 0, bClicks = 0;
    a->OnClick.AddListener([&] { ++aClicks; });
    b->OnClick.AddListener([&] { ++bClicks; });
    // The press marks the button and tints it, but the click is decided only at the release.
    EventSystem::Dispatch({0, Px({-200, 0}), PointerPhase::Down});
    EXPECT_TRUE(a->IsPressed());
    EXPECT_EQ(a->GetComponent<Image>()->Tint(), a->PressedColor);
    // Released over the other button: the first loses its pressed state without a click, and the
    // second does not click because it was never pressed.
    EventSystem::Dispatch({0, Px({200, 0}), PointerPhase::Up});
    EXPECT_FALSE(a->IsPressed());
    EXPECT_EQ(aClicks, 0);
    EXPECT_EQ(bClicks, 0);
    // A cancelled touch never clicks.
    EventSystem::Dispatch({0, Px({-200, 0}), PointerPhase::Down});
    // Cancel ends the press in the same place where an Up would have clicked.
    EventSystem::Dispatch({0, Px({-200, 0}), PointerPhase::Cancel});
    EXPECT_EQ(aClicks, 0);
}

TEST_F(PointerRouting, TwoFingersPressTwoButtons)
{
    auto* a = Box<Button>("A", root, {-200, 0}, {150, 150});
    auto* b = Box<Button>("B", root, {200, 0}, {150, 150});
    int aClicks = 0, bClicks = 0;
    a->OnClick.AddListener([&] { ++aClicks; });
    b->OnClick.AddListener([&] { ++bClicks; });
    // The first field is the pointer id. The two presses overlap in time, so the press must be
    // remembered per pointer. With a single record the second Down would replace the first and
    // lose a click.
    EventSystem::Dispatch({1, Px({-200, 0}), PointerPhase::Down});
    EventSystem::Dispatch({2, Px({200, 0}), PointerPhase::Down});
    EventSystem::Dispatch({1, Px({-200, 0}), PointerPhase::Up});
    EventSystem::Dispatch({2, Px({200, 0}), PointerPhase::Up});
    EXPECT_EQ(aClicks, 1);
    EXPECT_EQ(bClicks, 1);
}

TEST_F(PointerRouting, ScrollRectDragTakesOverFromAButtonInside)
{
    auto* view = Box<ScrollRect>("View", root, {0, 0}, {400, 400});
    view->GetGameObject()->AddComponent<RectMask2D>();
    auto* contentGo = GameObject::Create("Content");
    contentGo->GetTransform()->SetParent(view->GetTransform(), false);
    auto* content = contentGo->AddComponent<RectTransform>();
    // The content hangs from the top edge of the view and is as wide as the view. With 1000 units
    // of content in a view of 400, it can scroll by 600.
    content->SetAnchorMin({0.f, 1.f});
    content->SetAnchorMax({1.f, 1.f});
    content->SetPivot({0.5f, 1.f});
    content->SetSizeDelta({0.f, 1000.f});
    view->Content = content;
    auto* item = Box<Button>("Item", contentGo->GetTransform(), {0, -100}, {300, 100});
    // Anchoring the item to the top of the content makes its -100 count down from there. The top
    // of the view is at y = 200, so the item's centre is at 100, where the press lands.
    item->GetComponent<RectTransform>()->SetAnchorMin({0.5f, 1.f});
    item->GetComponent<RectTransform>()->SetAnchorMax({0.5f, 1.f});
    int clicks = 0;
    item->OnClick.AddListener([&] { ++clicks; });

    // Press on the item, drag up by 100 canvas units.
    glm::vec2 start = Px({0, 200 - 100});
    EventSystem::Dispatch({0, start, PointerPhase::Down});
    // 36 pixels are 36 / 0.72 = 50 canvas units, so the two moves together drag by 100.
    EventSystem::Dispatch({0, start + glm::vec2(0, 36), PointerPhase::Move});
    EventSystem::Dispatch({0, start + glm::vec2(0, 72), PointerPhase::Move});
    EventSystem::Dispatch({0, start + glm::vec2(0, 72), PointerPhase::Up});
    // The release is over the item it was pressed on, or close to it, so only the drag taking over
    // prevents a click.
    EXPECT_EQ(clicks, 0) << "a drag is not a click";
    EXPECT_NEAR(content->AnchoredPosition().y, 100.f, 0.5f);
    // Normalized 1 is the top and 0 the bottom. After 100 of 600 units the position is 1 - 0.167,
    // about 0.833.
    EXPECT_NEAR(view->NormalizedPosition().y, 1.f - 100.f / 600.f, 1e-3f);

    // Dragging far down is clamped at the top.
    EventSystem::Dispatch({0, start, PointerPhase::Down});
    // 500 pixels are about 694 units, far more than the 100 left to scroll back, so the content
    // stops at 0.
    EventSystem::Dispatch({0, start - glm::vec2(0, 500), PointerPhase::Move});
    EventSystem::Dispatch({0, start - glm::vec2(0, 500), PointerPhase::Up});
    EXPECT_NEAR(content->AnchoredPosition().y, 0.f, 0.5f);
    // The bottom end, which puts the content at its full range of 1000 - 400 = 600.
    view->SetNormalizedPosition({0.f, 0.f});
    EXPECT_NEAR(content->AnchoredPosition().y, 600.f, 0.5f);

    // Items scrolled out of the viewport are clipped: no hits there.
    Tap({0, 200 - 100});
    EXPECT_EQ(clicks, 0);
}

TEST_F(PointerRouting, SliderFollowsThePointerInWholeNumbers)
{
    auto* slider = Box<Slider>("Slider", root, {0, 0}, {500, 40});
    auto* fillGo = GameObject::Create("Fill");
    fillGo->GetTransform()->SetParent(slider->GetTransform(), false);
    auto* fill = fillGo->AddComponent<RectTransform>();
    // The slider shows its value by moving the fill's right anchor, so the fill has to start out
    // stretched over the slider.
    fill->StretchToParent();
    slider->FillRect = fill;
    slider->SetMaxValue(10.f);
    slider->SetWholeNumbers(true);
    std::vector<float> changes;
    slider->OnValueChanged.AddListener([&](float v) { changes.push_back(v); });

    // The slider spans -250 to 250 in canvas units. The press alone already sets the value, before
    // any move.
    EventSystem::Dispatch({0, Px({-250 + 500 * 0.32f, 0}), PointerPhase::Down}); // 3.2 → 3
    EXPECT_EQ(slider->Value(), 3.f);
    EventSystem::Dispatch({0, Px({-250 + 500 * 0.78f, 0}), PointerPhase::Move}); // 7.8 → 8
    EventSystem::Dispatch({0, Px({400, 0}), PointerPhase::Move});                // past the end → 10
    EventSystem::Dispatch({0, Px({400, 0}), PointerPhase::Up});
    EXPECT_EQ(slider->Value(), 10.f);
    // One entry for each new value. The release at the end reports nothing, since the value is
    // still 10.
    EXPECT_EQ(changes, (std::vector<float>{3.f, 8.f, 10.f}));
    EXPECT_FLOAT_EQ(fill->AnchorMax().x, 1.f);
    // Values set from code are clamped to the range as well, and the fill shrinks with them to an
    // anchor of 0.
    slider->SetValue(-5.f);
    EXPECT_EQ(slider->Value(), 0.f);
    EXPECT_FLOAT_EQ(fill->AnchorMax().x, 0.f);
}

TEST_F(PointerRouting, ToggleFlipsAndShowsItsCheckmark)
{
    auto* toggle = Box<Toggle>("Toggle", root, {0, 0}, {80, 80});
    auto* check = Box("Check", toggle->GetTransform(), {0, 0}, {40, 40});
    check->RaycastTarget = false;
    toggle->Checkmark = check;
    std::vector<bool> values;
    // The stream reports the state after each flip. The toggle starts off, so two taps give true,
    // then false.
    auto sub = OnValueChangedAsObservable(*toggle).Subscribe([&](bool on) { values.push_back(on); });
    Tap({0, 0});
    Tap({0, 0});
    EXPECT_EQ(values, (std::vector<bool>{true, false}));
    EXPECT_FALSE(check->Enabled());
    sub.Dispose();
    // After the Dispose() the third tap still flips the toggle, but the list no longer grows.
    Tap({0, 0});
    EXPECT_EQ(values.size(), 2u);
    EXPECT_TRUE(toggle->IsOn());
}

TEST_F(PointerRouting, InputFieldTakesTextAndEndsEditOnReturnOrFocusLoss)
{
    auto* field = Box<InputField>("Field", root, {0, 0}, {400, 80});
    auto* textGo = GameObject::Create("Text");
    textGo->GetTransform()->SetParent(field->GetTransform(), false);
    textGo->AddComponent<RectTransform>()->StretchToParent();
    auto* text = textGo->AddComponent<Text>();
    // The text covers the whole field, so it is kept out of hit testing and the tap reaches the
    // field.
    text->RaycastTarget = false;
    field->TextComponent = text;
    field->CharacterLimit = 5;
    std::vector<std::string> ended;
    auto sub = OnEndEditAsObservable(*field).Subscribe([&](const std::string& s) { ended.push_back(s); });

    // Submitted input is delivered at the Flush(). With no field focused it is dropped and must
    // not turn up in the field later.
    EventSystem::SubmitText("ignored"); // nothing focused yet
    EventSystem::Flush();
    Tap({0, 0});
    EXPECT_TRUE(field->IsFocused());
    // The sixth code point is cut off, leaving 日本語です. The backspace removes す as one character,
    // and x fills the fifth place again. The limit counts code points: the kept text is longer
    // than five bytes.
    EventSystem::SubmitText("日本語です！"); // six code points, limit five
    EventSystem::SubmitBackspace();
    EventSystem::SubmitText("x");
    // Return ends the edit and gives up the focus, and the stream receives the final text once.
    EventSystem::SubmitReturn();
    EventSystem::Flush();
    EXPECT_EQ(field->GetText(), "日本語でx");
    EXPECT_EQ(text->GetText(), "日本語でx");
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"日本語でx"}));

    // Focuses the field again without typing. The edit still ends, and is reported, when the
    // second tap lands outside the field's 40 units of half height.
    Tap({0, 0});
    Tap({0, 400}); // elsewhere: focus lost, edit ends
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended.size(), 2u);
}

TEST_F(PointerRouting, ClickStreamCompletesWhenTheButtonIsDestroyed)
{
    auto* button = Box<Button>("Button", root, {0, 0}, {200, 200});
    int clicks = 0;
    bool completed = false;
    // The second callback runs when the stream completes, which has to happen when the button goes
    // away and not at Dispose().
    auto sub = OnClickAsObservable(*button).Subscribe([&](Rx::Unit) { ++clicks; }, [&] { completed = true; });
    Tap({0, 0});
    EXPECT_EQ(clicks, 1);
    Destroy(button->GetGameObject());
    // The frame is run after Destroy() and before completion is checked, so the test does not
    // expect the stream to end inside the Destroy() call.
    runner.Step();
    EXPECT_TRUE(completed);
    sub.Dispose(); // after destruction: harmless
    Tap({0, 0});
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerRouting, RotatedAndScaledRectanglesAreHitWhereTheyAreDrawn)
{
    auto* button = Box<Button>("Bar", root, {0, 0}, {400, 40});
    button->GetTransform()->SetLocalEulerAngles({0.f, 0.f, 90.f}); // now a vertical bar
    int clicks = 0;
    button->OnClick.AddListener([&] { ++clicks; });
    // Inside the bar as it was before the turn, but outside it now, since the turned bar reaches
    // only 20 units to each side.
    Tap({150, 0});
    EXPECT_EQ(clicks, 0);
    Tap({0, 150});
    EXPECT_EQ(clicks, 1);
    // The scale applies along the bar's own x axis, which now points up. The bar reaches from -100
    // to 100, so 150 misses and 90 hits.
    button->GetTransform()->SetLocalScale({0.5f, 1.f, 1.f}); // length halves: 200 tall
    Tap({0, 150});
    EXPECT_EQ(clicks, 1);
    Tap({0, 90});
    EXPECT_EQ(clicks, 2);
}

} // namespace

namespace
{

// Destroys its own object at once when pressed.
class SelfDestroying : public Component, public PointerHandler
{
public:
    // The object is gone before this call returns to the event system, which must not touch the
    // handler again afterwards.
    void OnPointerDown(PointerEventData&) override { DestroyImmediate(GetGameObject()); }
    // Fails the test if a click still arrives after the press destroyed the object.
    void OnPointerClick(PointerEventData&) override { ADD_FAILURE() << "clicked after being destroyed"; }
};

// Covers two ways of losing a handler: by its own hand inside the press, and from outside in the
// middle of a drag. Apart from the failing click handler there are no checks, so the test passes
// by running to the end without a crash.
TEST_F(PointerRouting, HandlersDestroyedDuringAPressGetNoFurtherEvents)
{
    auto* go = Box("Doomed", root, {0, 0}, {200, 200})->GetGameObject();
    go->AddComponent<SelfDestroying>();
    EventSystem::Dispatch({0, Px({0, 0}), PointerPhase::Down});
    // The pointer is still down while its target no longer exists, so both this move and the
    // release must find nothing to call.
    EventSystem::Dispatch({0, Px({0, 20}), PointerPhase::Move});
    EventSystem::Dispatch({0, Px({0, 0}), PointerPhase::Up});

    auto* view = Box<ScrollRect>("View", root, {0, 0}, {400, 400});
    auto* content = Box("Content", view->GetTransform(), {0, 0}, {400, 1000})->GetComponent<RectTransform>();
    view->Content = content;
    EventSystem::Dispatch({0, Px({0, 0}), PointerPhase::Down});
    // Moves the pointer while the scroll view still exists, so that the view is involved in the
    // gesture before it is destroyed.
    EventSystem::Dispatch({0, Px({0, 40}), PointerPhase::Move});
    DestroyImmediate(view->GetGameObject());
    // The view and its content are gone now, and the rest of the gesture must not reach either of
    // them.
    EventSystem::Dispatch({0, Px({0, 80}), PointerPhase::Move});
    EventSystem::Dispatch({0, Px({0, 80}), PointerPhase::Up});
    // A full frame afterwards shows that nothing left over from the destroyed objects is used
    // later.
    runner.Step();
}

} // namespace
