/*
 * Finds or builds the manager that holds the master data. Instance() returns the one remembered in
 * a weak reference; otherwise it instantiates the template, checks the root object for the
 * component and remembers it. The table travels through Visit under the key "worldMaster".
 */
#include "quorl/boot/MasterDataManager.h"

#include <string>

#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace Quorl
{

namespace
{
// Does not own the manager, whose lifetime is that of its game object.
Engine::WeakRef<MasterDataManager> instance;
} // namespace

MasterDataManager* MasterDataManager::Instance()
{
    if (MasterDataManager* existing = instance.Get())
        return existing;
    std::string error;
    auto prefab = Engine::Resources::Load<Engine::Prefab>(TemplateName, error);
    Engine::GameObject* object = prefab ? prefab->Instantiate(nullptr, error) : nullptr;
    if (object == nullptr)
    {
        Engine::Log::Error("MasterDataManager: the template \"{}\" in the built-in resources cannot be "
                           "instantiated ({}); the master data is unavailable",
                           TemplateName, error);
        return nullptr;
    }
    MasterDataManager* manager = object->GetComponent<MasterDataManager>();
    if (manager == nullptr)
    {
        Engine::Log::Error("MasterDataManager: the template \"{}\" has no MasterDataManager component on its "
                           "root object; the master data is unavailable",
                           TemplateName);
        // Without the component the new object is of no use, so it is removed again. The reference
        // stays unset, and the next Instance() call tries the template anew.
        Engine::Destroy(object);
        return nullptr;
    }
    Engine::KeepAcrossScenes(object);
    instance = manager;
    return manager;
}

void MasterDataManager::Visit(Engine::FieldVisitor& v)
{
    v.Field("worldMaster", worldMaster);
}

void MasterDataManager::OnDestroy()
{
    // A second copy that is destroyed must not clear the reference to the remembered one.
    if (instance.Get() == this)
        instance.Reset();
}

void MasterDataManager::Register()
{
    Engine::ComponentRegistry::Register<MasterDataManager>("MasterDataManager");
}

} // namespace Quorl
