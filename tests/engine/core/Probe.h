#pragma once
// A component that records its lifecycle calls as "Label.Callback" in one
// shared call log, and can run an action inside any callback.
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace EngineTest
{

inline std::vector<std::string>& CallLog()
{
    static std::vector<std::string> log;
    return log;
}

inline std::string JoinedLog()
{
    std::string joined;
    for (const auto& entry : CallLog())
        joined += (joined.empty() ? "" : " ") + entry;
    return joined;
}

class Probe : public Engine::Component
{
public:
    std::string Label = "?";
    // Runs after the call is recorded, keyed by callback name.
    std::map<std::string, std::function<void(Probe&)>> Actions;

protected:
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void Update() override { Record("Update"); }
    void LateUpdate() override { Record("LateUpdate"); }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }

private:
    void Record(const char* callback)
    {
        CallLog().push_back(Label + "." + callback);
        // A copy, so an action may erase itself.
        if (auto found = Actions.find(callback); found != Actions.end() && found->second)
        {
            auto action = found->second;
            action(*this);
        }
    }
};

inline Probe* AddProbe(Engine::GameObject* go, std::string label)
{
    // The label is set before AddComponent runs Awake.
    auto probe = std::make_unique<Probe>();
    probe->Label = std::move(label);
    return static_cast<Probe*>(go->AddComponent(std::move(probe)));
}

} // namespace EngineTest
