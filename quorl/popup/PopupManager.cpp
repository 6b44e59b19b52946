/*
 * Keeps one manager reachable through a static pointer and builds popups under its holder.
 * Instance creates the manager from its template when the pointer is empty; Awake and OnDestroy
 * keep the pointer in step with the component's life. Both popup getters go through Open, which
 * logs each failure and returns nullptr, so callers must test the result.
 */
#include "quorl/popup/PopupManager.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "quorl/popup/PopupSprites.h"

namespace Quorl
{

void PopupManager::Visit(Engine::FieldVisitor& v)
{
    v.Field("popupHolderTr", popupHolderTr);
    Engine::AssetField(v, "okPopupPrefab", okPopupPrefab);
    Engine::AssetField(v, "yesNoPopupPrefab", yesNoPopupPrefab);
}

PopupManager* PopupManager::Instance()
{
    if (instance)
        return instance;
    // Comes before any template is loaded, so the sprite names are known by the time a popup's
    // images ask for them.
    Common::RegisterPopupSprites();
    std::string error;
    auto prefab = Engine::Resources::Load<Engine::Prefab>(TemplateName, error);
    Engine::GameObject* go = prefab ? prefab->Instantiate(nullptr, error) : nullptr;
    if (!go)
    {
        Engine::Log::Error("PopupManager: the template '{}' cannot be used: {}", TemplateName, error);
        return nullptr;
    }
    Engine::KeepAcrossScenes(go);
    // The argument true includes inactive objects in the search.
    auto* manager = go->GetComponentInChildren<PopupManager>(true);
    if (!manager)
    {
        Engine::Log::Error("PopupManager: the template '{}' has no PopupManager component", TemplateName);
        Engine::Destroy(go);
        return nullptr;
    }
    // Set here as well as in Awake, so the next call finds this manager whether or not Awake has
    // run by now.
    instance = manager;
    return instance;
}

void PopupManager::Awake()
{
    // The first manager to wake keeps the role; a later one does not displace it.
    if (!instance)
        instance = this;
}

void PopupManager::OnDestroy()
{
    // A second manager that goes away must not clear the pointer to the live one.
    if (instance == this)
        instance = nullptr;
}

// The body can stay in this source file because both instantiations, the two getters below, are
// here too.
template <class T>
T* PopupManager::Open(const Engine::AssetReference<Engine::Prefab>& prefab, const char* field)
{
    Engine::Prefab* popupTemplate = prefab.Get();
    if (!popupTemplate || !popupHolderTr)
    {
        Engine::Log::Error("PopupManager: '{}' ('{}') or the popup holder is not set", field, prefab.Name);
        return nullptr;
    }
    std::string error;
    Engine::GameObject* go = popupTemplate->Instantiate(popupHolderTr, error);
    if (!go)
    {
        Engine::Log::Error("PopupManager: '{}' cannot be opened: {}", prefab.Name, error);
        return nullptr;
    }
    auto* popup = go->GetComponent<T>();
    if (!popup)
    {
        Engine::Log::Error("PopupManager: the template '{}' of '{}' has no popup of that kind", prefab.Name,
                           field);
        // The half-made object is removed from the holder's screen; popup is null at this point,
        // so the return below reports the failure.
        Engine::Destroy(go);
    }
    return popup;
}

Quorl::OkPopup* PopupManager::OkPopup()
{
    return Open<Quorl::OkPopup>(okPopupPrefab, "okPopupPrefab");
}

Quorl::YesNoPopup* PopupManager::YesNoPopup()
{
    return Open<Quorl::YesNoPopup>(yesNoPopupPrefab, "yesNoPopupPrefab");
}

void PopupManager::DeleteAll()
{
    if (!popupHolderTr)
        return;
    // Counts down so that the indexes still to come stay valid even if a child leaves the list
    // when destroyed. The test precedes the decrement: three children give 2, 1, 0, and an empty
    // holder gives no pass.
    for (std::size_t i = popupHolderTr->ChildCount(); i-- > 0;)
    {
        Engine::GameObject* child = popupHolderTr->GetChild(i)->GetGameObject();
        // Without ClosedEvent: only the buttons' Hide runs it.
        for (auto* popup : child->GetComponents<Common::BasePopup>())
            popup->ClosedEvent = nullptr;
        Engine::Destroy(child);
    }
}

} // namespace Quorl
