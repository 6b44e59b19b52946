#pragma once
// The scene component of the Boot scene: the boot sequence. Frame rate 30,
// the user record, tracking consent and then, in its completion, advertising
// with its banner, event analytics (boot event on readiness), the social SDK
// (not with the debug flag on), progression analytics with its boot event,
// and the change to MainGame. No service is waited for. It never reports
// completion, so the scene loader's load-end step is not reached for Boot.
#include "quorl/scene/BaseScene.h"

namespace Quorl
{

class BootScene : public Common::SceneManage::BaseScene
{
public:
    const char* TypeName() const override { return "BootScene"; }

protected:
    void Initialize(std::function<void()> callBackOnLoaded) override;

private:
    static void StartServices();
};

} // namespace Quorl
