#pragma once
// PreloadPrefab<T>: a pool of reusable copies of a template object.
//
//     class Shard : public QN::PreloadPrefab<Shard>
//     {
//     public:
//         static constexpr std::string_view QualifiedTypeName = "Quorl::Shard";
//     };
//     shardTemplate->Load(poolRoot, 8, false);     // eight idle copies
//     Shard* s = shardTemplate->GetPrefab(pos, rot); // active, in use
//     s->Release();                                  // idle again, back under poolRoot
//
// The component sits on the template; every copy carries it too and knows its
// template (`Origin()`), so a copy can hand itself back. Idle copies are
// inactive, copies in use active. Copies destroyed by other code are dropped
// when GetPrefab meets them.
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "qn/core/format/Format.h"

namespace QN
{

template <class T> class PreloadPrefab : public Engine::Component
{
public:
    struct PrefabStatus
    {
        // Sets the copy's object active exactly when `isUsing`.
        PrefabStatus(T* prefab, bool isUsing)
            : prefab(prefab)
            , isUsing(isUsing)
        {
            prefab->GetGameObject()->SetActive(isUsing);
        }

        // Destroys the copy's object if it still exists and forgets it.
        void Unload()
        {
            if (T* copy = prefab.Get())
                Engine::Destroy(copy->GetGameObject());
            prefab.Reset();
        }

        Engine::WeakRef<T> prefab;
        bool isUsing;
    };

    // Creates `num` copies under `trans` (none: the scene root), keeping their
    // world placement; `trans` becomes where idle copies wait.
    void Load(Engine::Transform* trans, int num, bool isUsing)
    {
        for (int i = 0; i < num; ++i)
        {
            T* copy = MakeCopy();
            copy->GetTransform()->SetParent(trans, true);
            loadedLists.emplace_back(copy, isUsing);
        }
        SetParentObj(trans);
    }
    void Load(int num, bool isUsing) { Load(nullptr, num, isUsing); }

    void SetParentObj(Engine::Transform* trans)
    {
        parentObj = trans;
        hasParentObj = trans != nullptr;
    }

    // An idle copy, made active and marked in use; a new copy when none is idle.
    T* GetPrefab()
    {
        for (std::size_t i = 0; i < loadedLists.size();)
        {
            PrefabStatus& status = loadedLists[i];
            if (status.isUsing)
            {
                ++i;
                continue;
            }
            T* copy = status.prefab.Get();
            if (copy == nullptr)
            {
                loadedLists.erase(loadedLists.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            copy->GetGameObject()->SetActive(true);
            status.isUsing = true;
            return copy;
        }
        T* copy = MakeCopy();
        copy->GetGameObject()->SetName(Format("{0}({1})", ShortTypeName(), loadedLists.size()));
        loadedLists.emplace_back(copy, true);
        return copy;
    }

    T* GetPrefab(glm::vec3 position, glm::quat rotation)
    {
        T* copy = GetPrefab();
        copy->GetTransform()->SetPosition(position);
        copy->GetTransform()->SetRotation(rotation);
        return copy;
    }

    T* GetPrefab(Engine::Transform* trans, bool worldPositionStay)
    {
        T* copy = GetPrefab();
        copy->GetTransform()->SetParent(trans, worldPositionStay);
        return copy;
    }

    // On a copy: hands it back to its template. On the template: nothing.
    virtual void Release()
    {
        if (T* template_ = origin.Get())
            template_->Release(static_cast<T*>(this));
    }

    // Takes `target` back: under the idle parent (the scene root when none
    // was set), inactive, not in use. A copy the pool does not know, or an
    // idle parent that has been destroyed, changes nothing.
    void Release(T* target)
    {
        if (T* template_ = origin.Get())
        {
            template_->Release(target);
            return;
        }
        for (PrefabStatus& status : loadedLists)
        {
            if (status.prefab.Get() != target || target == nullptr)
                continue;
            if (hasParentObj && !parentObj)
                return;
            target->GetTransform()->SetParent(parentObj.Get(), true);
            target->GetGameObject()->SetActive(false);
            status.isUsing = false;
            return;
        }
    }

    void UnloadAll()
    {
        for (PrefabStatus& status : loadedLists)
            status.Unload();
        loadedLists.clear();
    }

    // The template a copy came from; nullptr on the template.
    T* Origin() const { return origin.Get(); }
    const std::vector<PrefabStatus>& LoadedLists() const { return loadedLists; }

private:
    T* MakeCopy()
    {
        Engine::GameObject* go = Engine::Instantiate(*GetGameObject());
        T* copy = go->GetComponent<T>();
        copy->origin = static_cast<T*>(this);
        return copy;
    }

    static std::string ShortTypeName()
    {
        const std::string_view name = T::QualifiedTypeName;
        const std::size_t colon = name.rfind("::");
        return std::string(colon == std::string_view::npos ? name : name.substr(colon + 2));
    }

    Engine::WeakRef<T> origin;
    std::vector<PrefabStatus> loadedLists;
    Engine::WeakRef<Engine::Transform> parentObj;
    bool hasParentObj = false;
};

} // namespace QN
