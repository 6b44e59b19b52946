#pragma once
// SingletonComponent<T>: base of scene-object singletons (T is a component).
//
//     class SoundManager : public QN::SingletonComponent<SoundManager>
//     {
//     public:
//         static constexpr std::string_view QualifiedTypeName = "Quorl::SoundManager";
//     protected:
//         void Awake() override { SingletonComponent::Awake(); ... }   // base step first
//     };
//
// Registration: the first T to run its creation step (Awake) registers
// itself; a later T neither replaces it nor is destroyed. Instance() returns
// the registered one (or null) and never creates one; CreateInstance() does,
// on a new scene object named after T's full type name that survives scene
// changes. Destroying the registered instance clears the registration, and so
// does freeing it without its destruction step (the world let go at exit), so
// Instance() never returns freed memory.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "qn/core/TypeName.h"

namespace QN
{

template <class T> class SingletonComponent : public Engine::Component
{
public:
    static T* Instance() { return instance; }

    static T* CreateInstance()
    {
        if (instance)
        {
            return instance;
        }
        Engine::GameObject* go = Engine::GameObject::Create(FullTypeName<T>());
        T* created = go->AddComponent<T>();
        if (!instance)
        {
            Register(created);
        }
        Engine::KeepAcrossScenes(go);
        return instance;
    }

    ~SingletonComponent() override { ClearIf(this); }

protected:
    // Creation step.
    void Awake() override
    {
        if (!instance)
        {
            Register(static_cast<T*>(this));
        }
    }
    // Destruction step.
    void OnDestroy() override { ClearIf(this); }

    static inline T* instance = nullptr;

private:
    static void Register(T* t)
    {
        instance = t;
        // Cleared even if a subclass's OnDestroy forgets the base step.
        t->AddDestroyListener([t] { ClearIf(t); });
    }
    static void ClearIf(const SingletonComponent* c)
    {
        if (instance != nullptr && static_cast<const SingletonComponent*>(instance) == c)
        {
            instance = nullptr;
        }
    }
};

} // namespace QN
