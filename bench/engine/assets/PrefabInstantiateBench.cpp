// Instantiating a 100-object prefab (10 groups of 9 children under one root,
// one component with five fields and a reference on every object) beside the
// same tree built in code, and beside cloning a built tree with Instantiate.
// Each iteration builds the tree and destroys it again.
#include "engine/assets/Prefab.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/testing/FrameRunner.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
constexpr int Groups = 10;
constexpr int PerGroup = 9;
// The root, plus 10 groups that each count themselves and 9 children: 1 + 10 * (1 + 9) = 101. The
// 100 in the benchmark names is rounded; per_object divides by 101.
constexpr int Objects = 1 + Groups * (1 + PerGroup);

class BenchMover : public Engine::Component
{
public:
    float speed = 1.f;
    int number = 2;
    std::string label;
    glm::vec3 direction{0.f};
    bool loop = false;
    Engine::Transform* target = nullptr;
    void Visit(Engine::FieldVisitor& v) override
    {
        // These names are the keys that PrefabText writes under "fields"; change both together.
        v.Field("speed", speed);
        v.Field("number", number);
        v.Field("label", label);
        v.Field("direction", direction);
        v.Field("loop", loop);
        v.Field("target", target);
    }
};

// Builds the JSON from the leaves up: items are joined into a group's children text, and the
// groups into the root's. A comma goes before each element but the first, since JSON allows no
// trailing one.
std::string PrefabText()
{
    // Writes one object. Empty children text leaves the "children" key out altogether, and
    // "target" names the root on every object, as SetUpMover does with a pointer.
    auto object = [](const std::string& name, const std::string& children)
    {
        return R"({"name":")" + name +
               R"(","transform":{"localPosition":[1,2,3],"localEulerAngles":[0,45,0]},"components":[{"type":"BenchMover","fields":{"speed":2.5,"number":8,"label":"mover","direction":[0,0,1],"loop":true,"target":"Root"}}])" +
               (children.empty() ? "" : R"(,"children":[)" + children + "]") + "}";
    };
    std::string groups;
    for (int g = 0; g < Groups; ++g)
    {
        std::string children;
        for (int c = 0; c < PerGroup; ++c)
            children += (c ? "," : "") + object("Item" + std::to_string(c), "");
        groups += (g ? "," : "") + object("Group" + std::to_string(g), children);
    }
    return object("Root", groups);
}

// Holds the same values as the JSON in PrefabText. If the two drift apart, the prefab and code
// benchmarks no longer build equal trees.
void SetUpMover(BenchMover* mover, Engine::Transform* root)
{
    mover->speed = 2.5f;
    mover->number = 8;
    mover->label = "mover";
    mover->direction = {0, 0, 1};
    mover->loop = true;
    mover->target = root;
}

// Repeats the names, nesting and transforms of PrefabText through direct calls, and returns the
// root, whose destruction is left to the caller.
Engine::GameObject* BuildInCode()
{
    auto place = [](Engine::GameObject* go)
    {
        go->GetTransform()->SetLocalPosition({1, 2, 3});
        go->GetTransform()->SetLocalEulerAngles({0, 45, 0});
    };
    auto* root = Engine::GameObject::Create("Root");
    place(root);
    SetUpMover(root->AddComponent<BenchMover>(), root->GetTransform());
    for (int g = 0; g < Groups; ++g)
    {
        auto* group = Engine::GameObject::Create("Group" + std::to_string(g));
        // Parented first and placed afterwards, so the local position and angles written by place
        // are the final ones, relative to the group's parent.
        group->GetTransform()->SetParent(root->GetTransform(), false);
        place(group);
        SetUpMover(group->AddComponent<BenchMover>(), root->GetTransform());
        for (int c = 0; c < PerGroup; ++c)
        {
            auto* item = Engine::GameObject::Create("Item" + std::to_string(c));
            item->GetTransform()->SetParent(group->GetTransform(), false);
            place(item);
            SetUpMover(item->AddComponent<BenchMover>(), root->GetTransform());
        }
    }
    return root;
}

// Seconds per object (shown with an SI prefix: 2.5u = 2.5 microseconds).
void ReportPerObject(benchmark::State& state)
{
    // The library multiplies the value by the iterations, divides by the time and inverts the
    // result: an iteration of 202 microseconds over 101 objects shows as 2u.
    state.counters["per_object"] = benchmark::Counter(Objects, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}

void PrefabInstantiate(benchmark::State& state)
{
    Engine::Testing::FrameRunner runner;
    // The prefab text refers to the component only by this string, so the type is registered
    // before the prefab is made and instantiated. CodeBuild names the type in C++ and has no such
    // step.
    Engine::ComponentRegistry::Register<BenchMover>("BenchMover");
    // The text is generated and handed over once, outside the loop, so neither step is repeated
    // per iteration.
    auto prefab = Engine::Prefab::FromText(PrefabText(), "bench.prefab.json");
    for (auto _ : state)
    {
        Engine::GameObject* root = prefab->Instantiate();
        benchmark::DoNotOptimize(root);
        // Destruction is inside the timed loop here and in the other two benchmarks, so per_object
        // covers building and destroying alike.
        Engine::DestroyImmediate(root);
    }
    ReportPerObject(state);
}
BENCHMARK(PrefabInstantiate)->Name("Prefab_Instantiate_100_objects");

void CodeBuild(benchmark::State& state)
{
    Engine::Testing::FrameRunner runner;
    for (auto _ : state)
    {
        Engine::GameObject* root = BuildInCode();
        benchmark::DoNotOptimize(root);
        Engine::DestroyImmediate(root);
    }
    ReportPerObject(state);
}
BENCHMARK(CodeBuild)->Name("Code_Build_100_objects");

void CloneInstantiate(benchmark::State& state)
{
    Engine::Testing::FrameRunner runner;
    Engine::ComponentRegistry::Register<BenchMover>("BenchMover");
    // Built once and kept alive through the loop, because each iteration clones it; only the
    // copies are destroyed there.
    Engine::GameObject* original = BuildInCode();
    for (auto _ : state)
    {
        Engine::GameObject* copy = Engine::Instantiate(*original);
        benchmark::DoNotOptimize(copy);
        Engine::DestroyImmediate(copy);
    }
    ReportPerObject(state);
}
BENCHMARK(CloneInstantiate)->Name("Clone_Instantiate_100_objects");

} // namespace
