// The banner area's height on normal and tall screens, on Android and elsewhere.
#include <gtest/gtest.h>

#include "engine/assets/Prefab.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "quorl/services/ads/BannerAreaCanvas.h"

namespace Quorl
{
namespace
{

TEST(BannerAreaCanvasTest, HeightByScreenShapeAndPlatform)
{
    struct Case
    {
        int width;
        int height;
        bool android;
        int expected;
    };
    const Case cases[] = {
        {1080, 1920, false, 160}, // 16:9
        {1080, 2159, false, 160}, // just under twice as tall
        {1080, 2160, false, 220}, // exactly twice as tall
        {1125, 2436, false, 220}, // tall phone
        {1125, 2436, true, 160},  // tall screen on Android
        {1920, 1080, false, 160}, // landscape
        {0, 800, false, 160},     // no width yet
    };
    for (const Case& c : cases)
        EXPECT_EQ(BannerAreaCanvas::AreaHeight(c.width, c.height, c.android, 160, 220), c.expected)
            << c.width << "x" << c.height << " android " << c.android;
}

TEST(BannerAreaCanvasTest, SizesTheAreaAtCreationKeepingItsWidth)
{
    Engine::Testing::FrameRunner frames;
    auto* area = Engine::GameObject::Create("BannerArea")->AddComponent<Engine::UI::RectTransform>();
    area->SetSizeDelta({300.f, 10.f});
    auto* canvas = Engine::GameObject::Create("Canvas");
    // Awake runs when the component is added, with its fields set by the
    // template; set the reference through an inactive object to mirror that.
    canvas->SetActive(false);
    auto* banner = canvas->AddComponent<BannerAreaCanvas>();
    banner->SetBannerAreaImageTr(area);
    canvas->SetActive(true);
    EXPECT_EQ(area->SizeDelta().x, 300.f);
    EXPECT_EQ(area->SizeDelta().y, static_cast<float>(BannerAreaCanvas::CurrentAreaHeight()));
}

// The object the game's UI scene carries (its "objects" list), as a scene
// file spells it: the reference resolves and the strip is sized at load.
constexpr const char* SceneObject = R"({
  "name": "BannerAreaCanvas",
  "components": [
    { "type": "Canvas", "fields": { "sortingOrder": 20 } },
    { "type": "CanvasScaler", "fields": { "referenceResolution": [750, 1334], "matchWidthOrHeight": 0.5 } },
    { "type": "RectTransform" },
    { "type": "BannerAreaCanvas",
      "fields": { "bannerAreaImageTr": "BannerAreaCanvas/BannerAreaImage", "normalHeight": 160, "iPhoneXHeight": 220 } }
  ],
  "children": [
    { "name": "BannerAreaImage",
      "components": [
        { "type": "RectTransform",
          "fields": { "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "anchoredPosition": [0, 0], "sizeDelta": [0, 0] } },
        { "type": "Image", "fields": { "color": [0.08, 0.08, 0.1, 1] } }
      ] }
  ]
})";

TEST(BannerAreaCanvasTest, TheSceneObjectSizesItsStripAtLoad)
{
    Engine::Testing::FrameRunner frames;
    Engine::ComponentRegistry::Register<Engine::UI::RectTransform>("RectTransform");
    Engine::ComponentRegistry::Register<Engine::UI::Canvas>("Canvas");
    Engine::ComponentRegistry::Register<Engine::UI::CanvasScaler>("CanvasScaler");
    Engine::ComponentRegistry::Register<Engine::UI::Image>("Image");
    BannerAreaCanvas::Register();
    auto prefab = Engine::Prefab::FromText(SceneObject, "MainGameUi.scene.json");
    Engine::GameObject* root = prefab->Instantiate();
    ASSERT_NE(root, nullptr);
    auto* banner = root->GetComponent<BannerAreaCanvas>();
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(banner->BannerAreaImageTr(), nullptr);
    EXPECT_EQ(banner->BannerAreaImageTr()->GetGameObject()->Name(), "BannerAreaImage");
    EXPECT_EQ(banner->BannerAreaImageTr()->SizeDelta(),
              glm::vec2(0.f, BannerAreaCanvas::CurrentAreaHeight()));
}

} // namespace
} // namespace Quorl
