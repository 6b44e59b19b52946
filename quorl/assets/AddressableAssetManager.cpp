/*
 * Writes a failed load's path to the engine's error log as one line.
 */
#include "quorl/assets/AddressableAssetManager.h"

#include "engine/core/Log.h"

namespace Quorl::Common::Asset
{

void AddressableAssetManager::LogFailure(const std::string& path)
{
    Engine::Log::Error("AddressablesLoadに失敗しました。 path = {}", path);
}

} // namespace Quorl::Common::Asset
