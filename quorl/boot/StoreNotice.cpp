/*
 * Collects what start-up learns about the preference store and passes it on once the boot scene
 * can show it. KeptAside, Unavailable and ReadOnly only store a reason; ShowPending takes the
 * reasons, shows them and decides whether the boot goes on. WatchSaves works apart from these: it
 * listens for failed and recovered saves and retries from an end-of-frame hook. Both paths tell
 * the player through Tell.
 */
#include "quorl/boot/StoreNotice.h"

#include <optional>
#include <utility>

#include "quorl/popup/PopupManager.h"
#include "quorl/scene/StartupProblem.h"
#include "engine/app/Application.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "qn/persistence/SaveDataContext.h"

namespace Quorl::StoreNotice
{
namespace
{

// Reasons waiting for ShowPending, one slot for each kind. A second report of the same kind
// replaces the first.
std::optional<std::string> keptAside;
std::optional<std::string> unavailable;
std::optional<std::string> readOnly;

// The message on screen when a popup can be shown; always in the log.
void Tell(const std::string& message, bool problem)
{
    if (problem)
        Engine::Log::Error("Notice: {}", message);
    else
        Engine::Log::Info("Notice: {}", message);
    PopupManager* popups = PopupManager::Instance();
    if (Quorl::OkPopup* popup = popups ? popups->OkPopup() : nullptr)
        popup->Init(message);
}

} // namespace

void ReadOnly(const std::string& reason)
{
    readOnly = reason;
}

std::string ReadOnlyMessage(const std::string& reason)
{
    return "Progress will not be kept: " + reason + ". You can play, but nothing is saved.";
}

std::string SaveFailedMessage(const std::string& reason)
{
    return "Progress could not be saved: " + reason +
           ". Free some disk space; the game keeps trying to save.";
}

void WatchSaves(float retrySeconds)
{
    // Static, so that the frame hook, which captures nothing, can read it. A later call changes
    // the retry interval even though the handlers are already in place.
    static float interval = RetrySeconds;
    interval = retrySeconds;
    static bool installed = false;
    // The handlers are added on the first call only; adding them again would show each message
    // twice and run a second retry hook.
    if (std::exchange(installed, true))
        return;
    QN::SaveDataContext::SaveFailed().Add([](const std::string& reason)
                                          { Tell(SaveFailedMessage(reason), true); });
    QN::SaveDataContext::SaveRecovered().Add([] { Tell(SaveRecoveredMessage, false); });
    // Starts at zero, so the first failed save is retried at the next end of frame instead of
    // after a full interval.
    static float nextTry = 0.f;
    Engine::FrameHooks::Add(Engine::FramePhase::EndOfFrame,
                            []
                            {
                                if (!QN::SaveDataContext::HasFailedSave())
                                    return;
                                const float now = Engine::Time::RealtimeSinceStartup();
                                if (now < nextTry)
                                    return;
                                // Set before the attempt, so an attempt that throws also waits the
                                // full interval. With an interval of 5, a try at 12 s sets 17 s,
                                // and the frames in between return early.
                                nextTry = now + interval;
                                try
                                {
                                    // An exception is caught here and logged as a warning, so that
                                    // it does not leave the frame hook.
                                    QN::SaveDataContext::FlushStore();
                                }
                                catch (const std::exception& e)
                                {
                                    Engine::Log::Warning("Saving progress again failed: {}", e.what());
                                }
                            });
}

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
    // Taking a reason also clears it, so it is told once. A store that is unavailable outranks one
    // kept aside: the promise to start again from stage 1 would be wrong when the boot stops, so
    // that notice is dropped.
    if (auto reason = std::exchange(unavailable, std::nullopt))
    {
        keptAside.reset();
        Common::StartupProblem::Report("Saved progress cannot be kept: " + *reason);
        return false;
    }
    if (auto keptAs = std::exchange(keptAside, std::nullopt))
        Tell(KeptAsideMessage(*keptAs), false);
    if (auto reason = std::exchange(readOnly, std::nullopt))
        Tell(ReadOnlyMessage(*reason), false);
    return true;
}

} // namespace Quorl::StoreNotice
