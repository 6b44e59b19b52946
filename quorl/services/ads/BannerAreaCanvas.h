#pragma once
// BannerAreaCanvas: keeps the bottom strip of the game's UI canvas free for
// the banner. At creation it sizes the area image to the banner's height in
// canvas units: `normalHeight` on Android and on screens less than twice as
// tall as wide, `iPhoneXHeight` on taller screens. The width is unchanged.
#include <string_view>

#include "engine/core/Component.h"

namespace Engine::UI
{
class RectTransform;
}

namespace Quorl
{

class BannerAreaCanvas : public Engine::Component
{
public:
    static constexpr std::string_view QualifiedTypeName = "Quorl::BannerAreaCanvas";
    static constexpr int DefaultNormalHeight = 160;
    static constexpr int DefaultIPhoneXHeight = 220;

    // The area height for a screen of that size.
    static int AreaHeight(int screenWidth, int screenHeight, bool isAndroid, int normalHeight,
                          int iPhoneXHeight);
    // The height on this screen with the default heights (what the house
    // banner draws into).
    static int CurrentAreaHeight();

    Engine::UI::RectTransform* BannerAreaImageTr() const { return bannerAreaImageTr; }
    void SetBannerAreaImageTr(Engine::UI::RectTransform* value) { bannerAreaImageTr = value; }
    int NormalHeight() const { return normalHeight; }
    int IPhoneXHeight() const { return iPhoneXHeight; }

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "BannerAreaCanvas"; }

    static void Register();

protected:
    void Awake() override;

private:
    Engine::UI::RectTransform* bannerAreaImageTr = nullptr;
    int normalHeight = DefaultNormalHeight;
    int iPhoneXHeight = DefaultIPhoneXHeight;
};

} // namespace Quorl
