/*
 * Registers the loader that turns an asset's bytes into an InitializeObjectData by reading them as
 * JSON text.
 */
#include "quorl/boot/InitializeObjectData.h"

#include <memory>
#include <string>

#include "engine/bundle/AssetTypes.h"
#include "engine/json/JsonUtility.h"

namespace Quorl::Common
{

void InitializeObjectData::RegisterAssetType()
{
    if (Engine::AssetTypes::IsRegistered(AssetTypeName))
        return;
    Engine::AssetTypes::Register<InitializeObjectData>(
        AssetTypeName,
        [](const Engine::AssetSource& source)
        {
            const std::string text(source.Bytes.begin(), source.Bytes.end());
            // Filled in place, starting from the member defaults: IsLoad true and an empty
            // template list.
            auto data = std::make_shared<InitializeObjectData>();
            Engine::JsonUtility::FromJsonOverwrite(text, *data);
            return data;
        });
}

} // namespace Quorl::Common
