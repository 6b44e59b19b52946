/*
 * Creates the single tracking-consent object on demand and completes its request immediately.
 * Instance() takes the live object, instantiates the template or builds a bare object, and
 * registers the result in a weak reference that Awake and OnDestroy also maintain.
 */
#include "quorl/services/ads/ATTManager.h"

#include <exception>

#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "quorl/services/ServiceLog.h"

namespace Quorl
{

namespace
{
Engine::WeakRef<ATTManager> instance;
} // namespace

ATTManager* ATTManager::Instance()
{
    if (ATTManager* existing = instance.Get())
        return existing;
    Engine::GameObject* object = nullptr;
    std::string error;
    if (auto prefab = Engine::Resources::Load<Engine::Prefab>(TemplateName, error))
        object = prefab->Instantiate(nullptr, error);
    // Covers a failed load as well as a failed instantiation, since both leave object null.
    if (object == nullptr)
    {
        Services::LogError("ATTManager: the template \"" + std::string(TemplateName) +
                           "\" cannot be instantiated (" + error + "); creating the object in code");
        object = Engine::GameObject::Create(TemplateName);
    }
    object->SetName(TemplateName);
    ATTManager* manager = object->GetComponent<ATTManager>();
    // Needed for the object built in code and for a template that lacks the component.
    if (manager == nullptr)
        manager = object->AddComponent<ATTManager>();
    Engine::KeepAcrossScenes(object);
    instance = manager;
    return manager;
}

void ATTManager::Awake()
{
    // An instance already registered keeps its place.
    if (!instance.Get())
        instance = this;
}

void ATTManager::OnDestroy()
{
    // A surplus copy being destroyed must not unregister the live one.
    if (instance.Get() == this)
        instance.Reset();
}

void ATTManager::Initialize(std::function<void()> onCompleted)
{
    if (!onCompleted)
        return;
    try
    {
        onCompleted();
    }
    catch (const std::exception& e)
    {
        Services::LogError(std::string("ATTManager: the completion callback failed: ") + e.what());
    }
}

void ATTManager::OnTrackingAnswered()
{
    if (onIOSCompleted)
        onIOSCompleted();
}

void ATTManager::Register()
{
    Engine::ComponentRegistry::Register<ATTManager>("ATTManager");
}

} // namespace Quorl
