// The debug menu built in code from widget templates, stepped headless.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "qn/devtools/debugmenu/DebugMenuBase.h"

namespace
{

using namespace QN;
using Engine::GameObject;

template <class T> T* Child(GameObject* parent, const char* name)
{
    GameObject* go = GameObject::Create(name);
    go->GetTransform()->SetParent(parent->GetTransform());
    go->AddComponent<Engine::UI::RectTransform>();
    return go->AddComponent<T>();
}

// Parameters the test menu tunes, and every value their setters received.
struct Params
{
    int count = 15;
    float power = 1.5f;
    bool trail = true;
    std::vector<int> countSets;
    std::vector<float> powerSets;
    std::vector<bool> trailSets;
};

class TestMenu : public DebugMenuBase
{
public:
    static constexpr std::string_view QualifiedTypeName = "QN::Test::TestMenu";
    Params* params = nullptr;
    bool declareTwice = false;

protected:
    void Init() override
    {
        DebugMenuBase::Init();
        const auto ball = AddGroup("Ball");
        AddIntContent(
            ball, "Count", [this] { return params->count; },
            [this](int v)
            {
                params->count = v;
                params->countSets.push_back(v);
            },
            0, 10);
        AddFloatContent(
            ball, "Power", [this] { return params->power; },
            [this](float v)
            {
                params->power = v;
                params->powerSets.push_back(v);
            },
            1.f, 30.f);
        const auto look = AddGroup("Look");
        AddBoolContent(
            look, "Trail", [this] { return params->trail; },
            [this](bool v)
            {
                params->trail = v;
                params->trailSets.push_back(v);
            });
        if (declareTwice)
            AddGroup("Ball");
    }
};

class DebugMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        templates = GameObject::Create("Templates");
        templates->SetActive(false);

        auto* header = Child<DebugMenuHeader>(templates, "Header");
        header->label = Child<Engine::UI::Text>(header->GetGameObject(), "Label");
        header->button = header->GetGameObject()->AddComponent<Engine::UI::Button>();

        intRow = Child<DebugMenuIntContent>(templates, "IntRow");
        NumberWidgets(intRow);
        floatRow = Child<DebugMenuFloatContent>(templates, "FloatRow");
        NumberWidgets(floatRow);
        auto* boolRow = Child<DebugMenuBoolContent>(templates, "BoolRow");
        boolRow->label = Child<Engine::UI::Text>(boolRow->GetGameObject(), "Label");
        boolRow->toggle = Child<Engine::UI::Toggle>(boolRow->GetGameObject(), "Toggle");

        GameObject* root = GameObject::Create("Menu");
        root->AddComponent<Engine::UI::RectTransform>();
        menu = root->AddComponent<TestMenu>();
        menu->params = &params;
        menu->headerPrefab = header;
        menu->intContentPrefab = intRow;
        menu->floatContentPrefab = floatRow;
        menu->boolContentPrefab = boolRow;
        menu->scrollRect = Child<Engine::UI::ScrollRect>(root, "Scroll");
        menu->scrollRect->Content =
            Child<Engine::UI::RectTransform>(menu->scrollRect->GetGameObject(), "Content");
        menu->closeButton = Child<Engine::UI::Button>(root, "Close");
        menu->resetButton = Child<Engine::UI::Button>(root, "Reset");
    }

    template <class Row> static void NumberWidgets(Row* row)
    {
        row->label = Child<Engine::UI::Text>(row->GetGameObject(), "Label");
        row->slider = Child<Engine::UI::Slider>(row->GetGameObject(), "Slider");
        row->inputField = Child<Engine::UI::InputField>(row->GetGameObject(), "Input");
        row->inputField->TextComponent = Child<Engine::UI::Text>(row->inputField->GetGameObject(), "Text");
    }

    void Build()
    {
        menu->Build();
        runner.Step();
    }
    template <class Row> Row* RowAt(std::size_t group, std::size_t index)
    {
        return dynamic_cast<Row*>(menu->Groups().at(group).second.at(index).Get());
    }
    void Type(Engine::UI::InputField* field, const std::string& text)
    {
        field->SetText(text);
        field->OnEndEdit.Invoke(field->GetText());
    }

    Params params; // outlives the menu, whose destruction resets it
    Engine::Testing::FrameRunner runner;
    GameObject* templates = nullptr;
    DebugMenuIntContent* intRow = nullptr;
    DebugMenuFloatContent* floatRow = nullptr;
    TestMenu* menu = nullptr;
};

TEST_F(DebugMenuTest, RowsAreBuiltUnderTheContentInOrder)
{
    Build();
    auto* content = menu->scrollRect->Content->GetTransform();
    ASSERT_EQ(content->ChildCount(), 5u); // header, two rows, header, one row
    EXPECT_EQ(content->GetChild(0)->GetGameObject()->GetComponent<DebugMenuHeader>()->label->GetText(),
              "■Ball");
    EXPECT_EQ(content->GetChild(3)->GetGameObject()->GetComponent<DebugMenuHeader>()->label->GetText(),
              "■Look");
    auto* count = RowAt<DebugMenuIntContent>(0, 0);
    EXPECT_EQ(count->label->GetText(), "  Count");
    EXPECT_EQ(count->GetTransform()->Parent(), content);
    EXPECT_EQ(menu->Instance(), menu);
}

TEST_F(DebugMenuTest, SliderRangeWidensToHoldTheCurrentValue)
{
    Build();
    auto* count = RowAt<DebugMenuIntContent>(0, 0);
    EXPECT_EQ(count->slider->MinValue(), 0.f);
    EXPECT_EQ(count->slider->MaxValue(), 15.f);
    EXPECT_TRUE(count->slider->WholeNumbers());
    EXPECT_EQ(count->slider->Value(), 15.f);
    EXPECT_EQ(count->inputField->GetText(), "15");
    auto* power = RowAt<DebugMenuFloatContent>(0, 1);
    EXPECT_EQ(power->slider->MinValue(), 1.f);
    EXPECT_EQ(power->slider->MaxValue(), 30.f);
    EXPECT_EQ(power->inputField->GetText(), "1.5000");
    // Once at the start each setter got the current value.
    EXPECT_EQ(params.countSets, std::vector<int>{15});
    EXPECT_EQ(params.powerSets, std::vector<float>{1.5f});
    EXPECT_EQ(params.trailSets, std::vector<bool>{true});
}

TEST_F(DebugMenuTest, SliderChangeCallsTheSetterOnceWithinAFrame)
{
    Build();
    auto* count = RowAt<DebugMenuIntContent>(0, 0);
    count->slider->SetValue(7.f);
    runner.Step();
    runner.Step();
    EXPECT_EQ(params.countSets, (std::vector<int>{15, 7}));
    EXPECT_EQ(count->inputField->GetText(), "7");
    // Several changes within one frame are seen as the last one.
    count->slider->SetValue(3.f);
    count->slider->SetValue(4.f);
    runner.Step();
    EXPECT_EQ(params.countSets, (std::vector<int>{15, 7, 4}));
}

TEST_F(DebugMenuTest, TypedValuesAreParsedOrTheFieldIsRewritten)
{
    Build();
    auto* power = RowAt<DebugMenuFloatContent>(0, 1);
    struct Case
    {
        const char* typed;
        const char* field;
        float value;
    };
    const Case cases[] = {
        {"letters", "1.5000", 1.5f}, {"2.25", "2.2500", 2.25f}, {" 3 ", "3.0000", 3.f},
        {"1e400", "3.0000", 3.f}, // out of the float range
        {"nan", "3.0000", 3.f},      {"", "3.0000", 3.f},       {"4.5abc", "3.0000", 3.f},
    };
    for (const auto& c : cases)
    {
        Type(power->inputField, c.typed);
        runner.Step();
        EXPECT_EQ(power->inputField->GetText(), c.field) << c.typed;
        EXPECT_FLOAT_EQ(params.power, c.value) << c.typed;
    }
    auto* count = RowAt<DebugMenuIntContent>(0, 0);
    Type(count->inputField, "12");
    runner.Step();
    EXPECT_EQ(params.count, 12);
    Type(count->inputField, "12.5");
    runner.Step();
    EXPECT_EQ(count->inputField->GetText(), "12");
}

TEST_F(DebugMenuTest, ResetPutsEveryParameterBackToItsBuildValue)
{
    Build();
    RowAt<DebugMenuIntContent>(0, 0)->slider->SetValue(2.f);
    Type(RowAt<DebugMenuFloatContent>(0, 1)->inputField, "9");
    RowAt<DebugMenuBoolContent>(1, 0)->toggle->SetIsOn(false);
    runner.Step();
    ASSERT_EQ(params.count, 2);
    ASSERT_FALSE(params.trail);
    menu->resetButton->OnClick.Invoke();
    EXPECT_EQ(params.count, 15);
    EXPECT_FLOAT_EQ(params.power, 1.5f);
    EXPECT_TRUE(params.trail);
    runner.Step();
    EXPECT_EQ(RowAt<DebugMenuIntContent>(0, 0)->inputField->GetText(), "15");
    EXPECT_EQ(RowAt<DebugMenuFloatContent>(0, 1)->inputField->GetText(), "1.5000");
    EXPECT_TRUE(RowAt<DebugMenuBoolContent>(1, 0)->toggle->IsOn());
}

TEST_F(DebugMenuTest, DestroyingTheMenuResetsToo)
{
    Build();
    RowAt<DebugMenuIntContent>(0, 0)->slider->SetValue(5.f);
    runner.Step();
    ASSERT_EQ(params.count, 5);
    Engine::DestroyImmediate(menu->GetGameObject());
    EXPECT_EQ(params.count, 15);
    EXPECT_EQ(DebugMenuBase::Instance(), nullptr);
}

TEST_F(DebugMenuTest, HeaderFoldsAndUnfoldsItsGroup)
{
    menu->isContentExpand = false;
    Build();
    auto* header = menu->scrollRect->Content->GetTransform()
                       ->GetChild(0)
                       ->GetGameObject()
                       ->GetComponent<DebugMenuHeader>();
    auto* count = RowAt<DebugMenuIntContent>(0, 0);
    auto* power = RowAt<DebugMenuFloatContent>(0, 1);
    auto* trail = RowAt<DebugMenuBoolContent>(1, 0);
    EXPECT_FALSE(count->GetGameObject()->ActiveSelf());
    header->button->OnClick.Invoke();
    EXPECT_TRUE(count->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(power->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(trail->GetGameObject()->ActiveSelf()); // another group
    header->button->OnClick.Invoke();
    EXPECT_FALSE(count->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(power->GetGameObject()->ActiveSelf());
}

TEST_F(DebugMenuTest, CloseIgnoresASecondClickWithinHalfASecond)
{
    runner.SetFrameTime(0.1f);
    Build();
    GameObject* go = menu->GetGameObject();
    menu->closeButton->OnClick.Invoke();
    EXPECT_FALSE(go->ActiveSelf());
    go->SetActive(true);
    runner.Step(2); // 0.2 s later
    menu->closeButton->OnClick.Invoke();
    EXPECT_TRUE(go->ActiveSelf());
    runner.Step(4); // 0.6 s after the first
    menu->closeButton->OnClick.Invoke();
    EXPECT_FALSE(go->ActiveSelf());
}

TEST_F(DebugMenuTest, AGroupLabelIsDeclaredOnce)
{
    menu->declareTwice = true;
    EXPECT_THROW(menu->Build(), std::invalid_argument);
}

TEST(DebugMenuShow, MissingTemplateMakesNoMenu)
{
    Engine::Testing::FrameRunner runner;
    EXPECT_FALSE(DebugMenuBase::Show("No/Such/Menu"));
    EXPECT_EQ(DebugMenuBase::Instance(), nullptr);
}

} // namespace
