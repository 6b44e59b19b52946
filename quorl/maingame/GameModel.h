/*
 * Holds process-wide values in static members, next to layout constants forwarded from
 * ScreenLayout. Setters and SetServerData overwrite the stored value without announcing it, so a
 * reader sees whatever was written last and has to allow for the state before the first write.
 * Access takes no lock.
 */
#pragma once
// Screen constants of the layout and values the game server hands out at
// start-up. A static holder.
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "quorl/layout/ScreenLayout.h"

namespace Quorl
{

class GameModel
{
public:
    static constexpr glm::vec2 IdealScreenSize = ScreenLayout::IdealScreenSize;
    static constexpr glm::vec2 MaxScreenSize = ScreenLayout::MaxScreenSize;
    static constexpr int MaxResolutionSize = 1334;
    static constexpr int FrameRate = 30;

    static constexpr float IdealAspectRate() { return ScreenLayout::IdealAspectRate(); }
    static constexpr float MaxAspectRate() { return ScreenLayout::MaxAspectRate(); }

    // None until the server's start-up answer is copied in.
    static const std::optional<std::string>& ResourceServerAddress() { return resourceServerAddress; }
    // Passing nullopt puts the value back to none; the by-value parameter lets a caller move a
    // string in.
    static void SetResourceServerAddress(std::optional<std::string> value)
    {
        resourceServerAddress = std::move(value);
    }
    static const std::optional<std::string>& WebviewServerAddress() { return webviewServerAddress; }
    static void SetWebviewServerAddress(std::optional<std::string> value)
    {
        webviewServerAddress = std::move(value);
    }
    static const std::optional<std::string>& ResourceVersion() { return resourceVersion; }
    static void SetResourceVersion(std::optional<std::string> value) { resourceVersion = std::move(value); }
    static bool IsTutorialEnd() { return isTutorialEnd; }
    static void SetIsTutorialEnd(bool value) { isTutorialEnd = value; }
    static int PolicyVersion() { return policyVersion; }
    static void SetPolicyVersion(int value) { policyVersion = value; }

    // Copies the server's start-up answer (a record with ep_res, ep_webview, res_ver).
    template <class BasicData> static void SetServerData(const BasicData& data)
    {
        // Works with any record type whose three members can be assigned to an optional string.
        // Each call replaces all three values, and the tutorial flag and policy version are left
        // alone.
        resourceServerAddress = data.ep_res;
        webviewServerAddress = data.ep_webview;
        resourceVersion = data.res_ver;
    }

    GameModel() = delete;

private:
    // Being inline, these statics are defined in the header yet exist once for the whole program.
    static inline std::optional<std::string> resourceServerAddress;
    static inline std::optional<std::string> webviewServerAddress;
    static inline std::optional<std::string> resourceVersion;
    static inline bool isTutorialEnd = false;
    // Stays at -1 until SetPolicyVersion is called.
    static inline int policyVersion = -1;
};

} // namespace Quorl
