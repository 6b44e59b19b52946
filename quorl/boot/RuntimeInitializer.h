#pragma once
// Start-up before the first scene: loads the start-up data by address and
// instantiates its templates as services that survive scene changes. The
// scene loader among them then starts the boot scene.
//
// Register() hooks InitializeBeforeSceneLoad into the engine's start-up. A
// load that fails, missing data, or a list without the scene loader is
// reported on the start-up problem screen.
#include <optional>
#include <string>
#include <vector>

#include "engine/rx/Disposable.h"

namespace Quorl::Common
{

class RuntimeInitializer
{
public:
    static inline const std::string Asset_Path = "ScriptableObject/Common/Initialize Object Data";

    static void Register();

    // Releases a pending load (a second start in one process), then starts
    // the load of the start-up data.
    static void InitializeBeforeSceneLoad();
    // Instantiates each template in list order and keeps it across scene
    // changes; a template that does not load is logged and skipped.
    static void CreateInstance(const std::vector<std::string>& templates);

    // Whether a load is pending.
    static bool IsLoading() { return static_cast<bool>(disposable); }

    RuntimeInitializer() = delete;

private:
    static void OnLoaded(const std::shared_ptr<class InitializeObjectData>& data);
    static void Finish();

    static inline std::optional<Engine::Rx::Disposable> disposable;
};

} // namespace Quorl::Common
