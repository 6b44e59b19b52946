#pragma once
// A loaded scene: the game objects it owns, root objects in creation order.
#include <memory>
#include <string>
#include <vector>

namespace Engine
{

class GameObject;

namespace Detail
{
struct Lifecycle;
}

class Scene
{
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name; }
    // False while being built and after unloading.
    bool IsLoaded() const { return loaded; }
    std::vector<GameObject*> RootGameObjects() const;
    std::size_t RootCount() const;
    // Every object of the scene, roots and children, in creation order.
    std::vector<GameObject*> GameObjects() const;

private:
    friend struct Detail::Lifecycle;

    std::string name;
    bool loaded = false;
    // Creation order; a removed object leaves an empty slot (so removal is
    // constant time) until more than half the slots are empty.
    std::vector<std::unique_ptr<GameObject>> objects;
    std::size_t emptySlots = 0;
};

} // namespace Engine
