/*
 * Sizes the strip of the UI canvas that stays free for a banner. Awake picks a height from the
 * screen's shape and the platform through AreaHeight and writes it into the area image.
 * CurrentAreaHeight makes the same choice from the default heights, so code without a component at
 * hand can ask for it.
 */
#include "quorl/services/ads/BannerAreaCanvas.h"

#include <string_view>

#include "engine/app/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldVisitor.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "quorl/services/ServiceLog.h"

namespace Quorl
{

// The ratio is height over width and exactly 2 counts as tall. With the defaults, 1080 x 1920
// gives 1.78 and 160; 1000 x 2000 gives 2.0 and 220, but still 160 on Android.
int BannerAreaCanvas::AreaHeight(int screenWidth, int screenHeight, bool isAndroid, int normalHeight,
                                 int iPhoneXHeight)
{
    // A zero width counts as a normal screen rather than dividing by it.
    const bool tall =
        screenWidth > 0 && static_cast<float>(screenHeight) / static_cast<float>(screenWidth) >= 2.f;
    return (isAndroid || !tall) ? normalHeight : iPhoneXHeight;
}

static bool RunsOnAndroid()
{
    return std::string_view(Engine::Application::Platform()) == "Android";
}

int BannerAreaCanvas::CurrentAreaHeight()
{
    return AreaHeight(Engine::UI::Screen::Width(), Engine::UI::Screen::Height(), RunsOnAndroid(),
                      DefaultNormalHeight, DefaultIPhoneXHeight);
}

void BannerAreaCanvas::Visit(Engine::FieldVisitor& v)
{
    v.Field("bannerAreaImageTr", bannerAreaImageTr);
    v.Field("normalHeight", normalHeight);
    v.Field("iPhoneXHeight", iPhoneXHeight);
}

void BannerAreaCanvas::Awake()
{
    if (bannerAreaImageTr == nullptr)
    {
        Services::LogError("BannerAreaCanvas on '" + Name() +
                           "': bannerAreaImageTr is not set; no area is kept for the banner");
        // The image keeps the size it already had.
        return;
    }
    const int height = AreaHeight(Engine::UI::Screen::Width(), Engine::UI::Screen::Height(), RunsOnAndroid(),
                                  normalHeight, iPhoneXHeight);
    glm::vec2 size = bannerAreaImageTr->SizeDelta();
    size.y = static_cast<float>(height);
    bannerAreaImageTr->SetSizeDelta(size);
}

void BannerAreaCanvas::Register()
{
    Engine::ComponentRegistry::Register<BannerAreaCanvas>("BannerAreaCanvas");
}

} // namespace Quorl
