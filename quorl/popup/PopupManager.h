#pragma once
// Opens message popups from their templates under one holder on a persistent
// canvas. The manager itself comes from the built-in template "PopupManager"
// on first use and lives for the rest of the run. Several popups may be open
// at once, stacked in the order they were opened.
#include "engine/assets/AssetReference.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Component.h"
#include "quorl/popup/OkPopup.h"
#include "quorl/popup/YesNoPopup.h"

namespace Quorl
{

class PopupManager : public Engine::Component
{
public:
    static constexpr const char* TemplateName = "PopupManager";

    // Editor values.
    Engine::Transform* popupHolderTr = nullptr;
    Engine::AssetReference<Engine::Prefab> okPopupPrefab;
    Engine::AssetReference<Engine::Prefab> yesNoPopupPrefab;

    // The live manager, made from its template when there is none; nullptr
    // (logged) when the template does not load.
    static PopupManager* Instance();

    // A new popup under the holder; nullptr (logged) when its template is unusable.
    Quorl::OkPopup* OkPopup();
    Quorl::YesNoPopup* YesNoPopup();
    // Destroys every popup under the holder, without their ClosedEvent.
    void DeleteAll();

    void Visit(Engine::FieldVisitor& v) override;
    const char* TypeName() const override { return "PopupManager"; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    template <class T> T* Open(const Engine::AssetReference<Engine::Prefab>& prefab, const char* field);

    static inline PopupManager* instance = nullptr;
};

} // namespace Quorl
