/*
 * Turns the start-up data into running services before the first scene loads. The engine's hook
 * calls InitializeBeforeSceneLoad, which subscribes to the load; its result goes through OnLoaded
 * to CreateInstance, and its failure goes to the start-up problem screen. The static `disposable`
 * holds the subscription while a load is pending, and both outcomes release it through Finish
 * before they do anything else.
 */
#include "quorl/boot/RuntimeInitializer.h"

#include <exception>

#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StartupHooks.h"
#include "quorl/assets/AddressableAssetManager.h"
#include "quorl/boot/InitializeObjectData.h"
#include "quorl/scene/SceneLoader.h"
#include "quorl/scene/StartupProblem.h"

namespace Quorl::Common
{

void RuntimeInitializer::Register()
{
    Engine::StartupHooks::RuntimeInitializeOnLoad(Engine::RuntimeInitializeLoadType::BeforeSceneLoad,
                                                  &RuntimeInitializer::InitializeBeforeSceneLoad);
}

void RuntimeInitializer::InitializeBeforeSceneLoad()
{
    // A load left from an earlier start is released first, so that its result cannot create the
    // services a second time.
    if (disposable)
    {
        disposable->Dispose();
        disposable.reset();
    }
    // The asset type has to be known before the load below asks for it. Repeated starts are fine,
    // as a second registration does nothing.
    InitializeObjectData::RegisterAssetType();
    auto subscription =
        Asset::AddressableAssetManager::LoadAsObservable<InitializeObjectData>(Asset_Path)
            .Subscribe([](const std::shared_ptr<InitializeObjectData>& data) { OnLoaded(data); },
                       [](std::exception_ptr error)
                       {
                           std::string cause;
                           try
                           {
                               std::rethrow_exception(error);
                           }
                           catch (const std::exception& e)
                           {
                               cause = e.what();
                           }
                           // Released before the report, so IsLoading() is already false when the
                           // problem is shown.
                           Finish();
                           StartupProblem::Report("The start-up data '" + Asset_Path +
                                                  "' could not be loaded: " + cause);
                       });
    // A load that already ended (synchronously) has nothing left to hold.
    if (!subscription.IsDisposed())
        disposable = subscription;
}

void RuntimeInitializer::OnLoaded(const std::shared_ptr<InitializeObjectData>& data)
{
    // When the load ends inside Subscribe, `disposable` is not set yet and this does nothing; the
    // check after Subscribe then keeps the ended subscription from being stored.
    Finish();
    if (!data)
    {
        StartupProblem::Report("The start-up data '" + Asset_Path + "' is empty.");
        return;
    }
    if (!data->IsLoad)
    {
        // Nothing is created, the scene loader neither: the boot cannot go on.
        StartupProblem::Report("The start-up data '" + Asset_Path +
                               "' has IsLoad off: no service and no scene loader is created, so no scene "
                               "can start.");
        return;
    }
    CreateInstance(data->InitializeObjectList());
    // Checked only after the templates are instantiated, since one of them brings the scene
    // loader. This also reports a loader whose template was listed but skipped with an error.
    if (!SceneManage::SceneLoader::Instance())
        StartupProblem::Report(
            "The start-up data '" + Asset_Path +
            "' lists no scene loader (a template with a SceneLoader component), so no scene can "
            "start.");
}

void RuntimeInitializer::CreateInstance(const std::vector<std::string>& templates)
{
    for (const std::string& name : templates)
    {
        // Fresh for each template, so a logged cause belongs to the name beside it. One failing
        // template does not stop the later ones: with A, B and C listed and B missing, A and C are
        // still created in that order.
        std::string error;
        auto prefab = Engine::Resources::Load<Engine::Prefab>(name, error);
        if (!prefab)
        {
            Engine::Log::Error("RuntimeInitializer: the service template '{}' is skipped: {}", name, error);
            continue;
        }
        // A scene change a service asks for as it wakes up happens on a later frame, after this.
        if (Engine::GameObject* instance = prefab->Instantiate(nullptr, error))
            Engine::KeepAcrossScenes(instance);
        else
            Engine::Log::Error("RuntimeInitializer: the service template '{}' is skipped: {}", name, error);
    }
}

void RuntimeInitializer::Finish()
{
    if (disposable)
    {
        disposable->Dispose();
        disposable.reset();
    }
}

} // namespace Quorl::Common
