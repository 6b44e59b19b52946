#pragma once
// The application's options in the in-game debug console: five tuning
// values of ball, hole and input, a stage number with a button that jumps to
// that stage, and two buttons that switch advertisements on and off. One
// shared instance (Current) keeps its values across scene changes.
#include <string_view>
#include <vector>

#include "qn/devtools/console/ConsoleOption.h"

namespace Quorl
{

class DebugConsoleOptions : public QN::Console::OptionContainer
{
public:
    static constexpr std::string_view QualifiedTypeName = "Quorl::DebugConsoleOptions";
    static constexpr const char* category1_1 = "ボール設定";
    static constexpr const char* category1_2 = "ステージ設定";
    static constexpr const char* category1_3 = "入力設定";
    static constexpr const char* category1_4 = "その他";
    static constexpr const char* category2_1 = "広告表示設定";

    static DebugConsoleOptions& Current();

    float ShotPower() const { return shotPower; }
    void SetShotPower(float value) { shotPower = value; }
    float VelocityMax() const { return velocityMax; }
    void SetVelocityMax(float value) { velocityMax = value; }
    float GravityRadius() const { return gravityRadius; }
    void SetGravityRadius(float value) { gravityRadius = value; }
    float GravityPower() const { return gravityPower; }
    void SetGravityPower(float value) { gravityPower = value; }
    float MaxDragAmount() const { return maxDragAmount; }
    void SetMaxDragAmount(float value) { maxDragAmount = value; }
    int StageID() const { return stageID; }
    void SetStageID(int value) { stageID = value; }

    // Ads on: show mode on, then the banner.
    void OnAdvertisement();
    // Ads off: show mode off, then the banner hidden.
    void OffAdvertisement();
    // Stores StageID as the current stage and loads the main game scene.
    void ChangeSceneByStageID();

    // The option table the console builds its editors from.
    std::vector<QN::Console::ConsoleOption> ConsoleOptions() override;

private:
    float shotPower = 15.f;
    float velocityMax = 15.f;
    float gravityRadius = 1.3f;
    float gravityPower = 30.f;
    float maxDragAmount = 300.f;
    int stageID = 1;
};

} // namespace Quorl
