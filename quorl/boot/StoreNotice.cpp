#include "quorl/boot/StoreNotice.h"

#include <optional>
#include <utility>

#include "quorl/popup/PopupManager.h"
#include "quorl/scene/StartupProblem.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"

namespace Quorl::StoreNotice
{
namespace
{

std::optional<std::string> keptAside;
std::optional<std::string> unavailable;

} // namespace

void KeptAside(const std::string& keptAs)
{
    keptAside = keptAs;
}

void Unavailable(const std::string& reason)
{
    unavailable = reason;
}

std::string KeptAsideMessage(const std::string& keptAs)
{
    return "Saved progress could not be read; it was kept as " + keptAs +
           ". The game starts again from stage 1.";
}

bool ShowPending()
{
    if (auto reason = std::exchange(unavailable, std::nullopt))
    {
        keptAside.reset();
        Common::StartupProblem::Report("Saved progress cannot be kept: " + *reason);
        // A run without a window has no one to read the screen: it fails.
        if (Engine::Application::IsHeadless())
            Engine::Application::Quit(1);
        return false;
    }
    if (auto keptAs = std::exchange(keptAside, std::nullopt))
    {
        const std::string message = KeptAsideMessage(*keptAs);
        Engine::Log::Info("Notice: {}", message);
        PopupManager* popups = PopupManager::Instance();
        if (Quorl::OkPopup* popup = popups ? popups->OkPopup() : nullptr)
            popup->Init(message);
    }
    return true;
}

} // namespace Quorl::StoreNotice
