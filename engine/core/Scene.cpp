/*
 * Answers queries over a scene's object slots, skipping empty slots and destroyed objects. The
 * lists returned are fresh copies of non-owning pointers, so a caller can destroy objects while
 * walking one.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

namespace Engine
{

Scene::Scene(std::string sceneName)
    : name(std::move(sceneName))
{
}

// Defined here because destroying the unique_ptr slots needs the complete GameObject type, which
// the header only forward-declares.
Scene::~Scene() = default;

std::vector<GameObject*> Scene::RootGameObjects() const
{
    std::vector<GameObject*> roots;
    for (const auto& go : objects)
        if (go && !go->IsDestroyed() && !go->GetTransform()->Parent())
            roots.push_back(go.get());
    return roots;
}

std::size_t Scene::RootCount() const
{
    std::size_t count = 0;
    for (const auto& go : objects)
        if (go && !go->IsDestroyed() && !go->GetTransform()->Parent())
            ++count;
    return count;
}

std::vector<GameObject*> Scene::GameObjects() const
{
    std::vector<GameObject*> all;
    for (const auto& go : objects)
        if (go && !go->IsDestroyed())
            all.push_back(go.get());
    return all;
}

} // namespace Engine
