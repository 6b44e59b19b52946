// Outside bytes read as a prefab or scene document and instantiated: any
// input either builds or fails with AssetLoadError, and a failed load leaves
// no objects behind.
#include "engine/assets/Prefab.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/core/testing/FrameRunner.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace
{
struct Record
{
    int count = 0;
    std::vector<float> values;
    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("count", count);
        v.Field("values", values);
    }
};

class FuzzTarget : public Engine::Component
{
};

// Gives documents a component with each kind of field to fill: plain values, nested records, and
// pointers to a game object, a transform, a specific component type and the component base class,
// plus a list of pointers.
class FuzzMover : public Engine::Component
{
public:
    float speed = 0;
    std::string label;
    glm::quat rotation{1, 0, 0, 0};
    Record record;
    std::vector<Record> records;
    Engine::GameObject* other = nullptr;
    Engine::Transform* anchor = nullptr;
    FuzzTarget* target = nullptr;
    Engine::Component* any = nullptr;
    std::vector<Engine::Transform*> path;
    void Visit(Engine::FieldVisitor& v) override
    {
        v.Field("speed", speed);
        v.Field("label", label);
        v.Field("rotation", rotation);
        v.Field("record", record);
        v.Field("records", records);
        v.Field("other", other);
        v.Field("anchor", anchor);
        v.Field("target", target);
        v.Field("any", any);
        v.Field("path", path);
    }
};

// Counts the active scene only; the entry point compares the figure before and after each input.
std::size_t ObjectCount()
{
    return Engine::SceneManager::GetActiveScene()->GameObjects().size();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built once and kept for the whole process, because the entry point is called again for every
    // input. The component types are likewise registered a single time, before any document can
    // name them.
    static Engine::Testing::FrameRunner runner;
    static const bool registered = []
    {
        Engine::ComponentRegistry::Register<FuzzMover>("FuzzMover");
        Engine::ComponentRegistry::Register<FuzzTarget>("FuzzTarget");
        return true;
    }();
    (void)registered;

    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Taken before loading, so the final check measures only what this input left behind.
    std::size_t before = ObjectCount();
    try
    {
        auto prefab = Engine::Prefab::FromText(text, "fuzz.prefab.json");
        // Immediate destruction matters: the roots must be gone before the count is compared
        // below, with no frame run in between.
        for (Engine::GameObject* root : prefab->InstantiateAll(nullptr))
            Engine::DestroyImmediate(root);
    }
    catch (const Engine::AssetLoadError&)
    {
    }
    // Reached after success and after AssetLoadError alike. If instantiation throws part of the
    // way through, the objects made so far must already have been removed, or the counts differ.
    if (ObjectCount() != before)
        std::abort();
    return 0;
}
