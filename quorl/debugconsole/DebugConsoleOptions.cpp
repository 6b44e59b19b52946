/*
 * Supplies the console with the table of editors and buttons for the application's options, and
 * carries out the buttons. ConsoleOptions binds each entry to a field or method of this object
 * through lambdas, so an edit in the console changes the field directly and the getters return the
 * new value at once. The advertisement buttons go to the ad manager; the stage button goes through
 * the save data and the scene loader.
 */
#include "quorl/debugconsole/DebugConsoleOptions.h"

#include "quorl/save/SaveDataManager.h"
#include "quorl/scene/SceneLoader.h"
#include "quorl/services/ads/AdNetworkManager.h"

namespace Quorl
{

using QN::Console::ConsoleOption;

DebugConsoleOptions& DebugConsoleOptions::Current()
{
    static DebugConsoleOptions current;
    return current;
}

void DebugConsoleOptions::OnAdvertisement()
{
    // Without an ad manager the button does nothing.
    if (AdNetworkManager* ads = AdNetworkManager::Instance())
    {
        ads->SetCanAdShowMode(true);
        ads->ShowBanner();
    }
}

void DebugConsoleOptions::OffAdvertisement()
{
    if (AdNetworkManager* ads = AdNetworkManager::Instance())
    {
        ads->SetCanAdShowMode(false);
        ads->HideBanner();
    }
}

void DebugConsoleOptions::ChangeSceneByStageID()
{
    using Common::Save::SaveDataManager;
    // Loaded first, so that the save below writes the stored data back with only the stage number
    // changed.
    SaveDataManager::Load();
    SaveDataManager::SaveData().CurrentStageID = stageID;
    // Saved before the scene change is requested, so the chosen stage is already stored when
    // MainGame starts.
    SaveDataManager::Save();
    Common::SceneManage::SceneLoader::ChangeScene(Common::SceneManage::SceneName::MainGame);
}

std::vector<ConsoleOption> DebugConsoleOptions::ConsoleOptions()
{
    // Builds one float editor from a pointer to member, so getter and setter always address the
    // same field. For "ShotPower" the console gets the range 1 to 30 in steps of 0.1, and both
    // lambdas work on shotPower. The range is given to the editor only; SetShotPower itself
    // accepts any value.
    const auto number = [this](const char* name, const char* display, const char* category, float min,
                               float max, float step, float DebugConsoleOptions::*field)
    {
        // These lambdas capture `this`, so the options must not be used after this object is gone.
        // The shared instance from Current() is static and lasts for the whole run.
        return ConsoleOption::Float(
            name, display, category, min, max, step, [this, field] { return this->*field; },
            [this, field](float v) { this->*field = v; });
    };
    return {
        number("ShotPower", "飛ばす強さ", category1_1, 1.f, 30.f, 0.1f, &DebugConsoleOptions::shotPower),
        number("VelocityMax", "加速度上限", category1_1, 1.f, 50.f, 0.5f, &DebugConsoleOptions::velocityMax),
        number("GravityRadius", "ホール引き寄せ範囲", category1_2, 0.5f, 5.f, 0.01f,
               &DebugConsoleOptions::gravityRadius),
        number("GravityPower", "ホール引き寄せ強さ", category1_2, 0.f, 100.f, 1.f,
               &DebugConsoleOptions::gravityPower),
        number("MaxDragAmount", "ゲージMAXに必要なドラッグ量", category1_3, 50.f, 1000.f, 10.f,
               &DebugConsoleOptions::maxDragAmount),
        ConsoleOption::Int(
            "StageID", "ステージID", category1_4, 1, 99, 1, [this] { return stageID; },
            [this](int v) { stageID = v; }),
        ConsoleOption::Action("OnAdvertisement", "表示", category2_1, [this] { OnAdvertisement(); }),
        ConsoleOption::Action("OffAdvertisement", "非表示", category2_1, [this] { OffAdvertisement(); }),
        ConsoleOption::Action("ChangeSceneByStageID", "ステージ遷移", category1_4,
                              [this] { ChangeSceneByStageID(); }),
    };
}

} // namespace Quorl
