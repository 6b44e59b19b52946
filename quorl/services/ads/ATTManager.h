#pragma once
// ATTManager: the holder of the tracking-consent step, its own persistent
// object made from the "ATTManager" template of the built-in resources. On
// this platform there is no consent request: Initialize completes at once.
#include <functional>
#include <string_view>

#include "engine/core/Component.h"

namespace Quorl
{

class ATTManager : public Engine::Component
{
public:
    static constexpr std::string_view QualifiedTypeName = "Quorl::ATTManager";
    static constexpr const char* TemplateName = "ATTManager";

    // The one instance, created on first use from the template (or, when the
    // template cannot be loaded, built in code after logging why), named
    // "ATTManager" and kept across scene changes.
    static ATTManager* Instance();

    // Calls `onCompleted` at once: the platform has no consent request.
    void Initialize(std::function<void()> onCompleted);

    const char* TypeName() const override { return "ATTManager"; }
    static void Register();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Where the platform's answer to a consent request would arrive.
    void OnTrackingAnswered();

    std::function<void()> onIOSCompleted;
};

} // namespace Quorl
