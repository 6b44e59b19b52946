/*
 * Fills the Text element on its own object once at start, or removes the whole object.
 */
#include "qn/devtools/device/BuildVersionText.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "qn/config/BasicConfig.h"
#include "qn/devtools/device/PluginManager.h"

namespace QN
{

void BuildVersionText::Start()
{
    const BasicConfig* config = BasicConfig::Instance();
    // A missing configuration counts as debug mode off.
    if (config == nullptr || !config->IsDebugMode())
    {
        Engine::Destroy(GetGameObject());
        return;
    }
    auto* text = GetComponent<Engine::UI::Text>();
    // Without a Text element the object stays, and only the error is logged.
    if (text == nullptr)
    {
        Engine::Log::Error("BuildVersionText on \"{}\": the object has no Text element",
                           GetGameObject()->Name());
        return;
    }
    text->SetText(VersionLabel(PluginManager::GetBundleVersion(), config->BuildNumber()));
}

} // namespace QN
