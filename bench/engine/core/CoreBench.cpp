// Frame cost of idle components against a plain loop of virtual calls,
// Instantiate of a 100-object template against building the same tree by hand,
// and DestroyImmediate of N objects, roots or the children of one parent
// (its cost per object must stay flat).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/FieldVisitor.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/testing/FrameRunner.h"

namespace
{

constexpr int componentCount = 1000;

// Overrides Update with an empty body: the engine must call it.
class IdleUpdater : public Engine::Component
{
protected:
    void Update() override { benchmark::ClobberMemory(); }
};

// Overrides no per-frame callback at all.
class IdleData : public Engine::Component
{
};

template <class T> void FrameWithIdleComponents(benchmark::State& state)
{
    Engine::Testing::FrameRunner runner;
    for (int i = 0; i < componentCount; ++i)
        Engine::GameObject::Create("idle")->AddComponent<T>();
    runner.Step(2); // Start calls done
    for (auto _ : state)
        Engine::FrameLoop::RunFrame(1.f / 60.f);
    state.counters["components"] = componentCount;
}

void BM_Frame_1000ComponentsWithEmptyUpdate(benchmark::State& state)
{
    FrameWithIdleComponents<IdleUpdater>(state);
}
BENCHMARK(BM_Frame_1000ComponentsWithEmptyUpdate);

void BM_Frame_1000ComponentsWithoutCallbacks(benchmark::State& state)
{
    FrameWithIdleComponents<IdleData>(state);
}
BENCHMARK(BM_Frame_1000ComponentsWithoutCallbacks);

struct PlainBase
{
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};

// Kept out of line so the loop really makes 1,000 calls through the vtable
// rather than an inlined empty body.
struct PlainIdle : PlainBase
{
    __attribute__((noinline)) void Update() override { benchmark::ClobberMemory(); }
};

void BM_Plain_1000VirtualCalls(benchmark::State& state)
{
    std::vector<std::unique_ptr<PlainBase>> objects;
    for (int i = 0; i < componentCount; ++i)
        objects.push_back(std::make_unique<PlainIdle>());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(objects.data());
        for (auto& object : objects)
            object->Update();
    }
}
BENCHMARK(BM_Plain_1000VirtualCalls);

class Part : public Engine::Component
{
public:
    float Speed = 1.f;
    std::string Label = "part";
    glm::vec3 Offset{1.f, 2.f, 3.f};
    Engine::Transform* Anchor = nullptr;

    void Visit(Engine::FieldVisitor& v) override
    {
        v.Field("speed", Speed);
        v.Field("label", Label);
        v.Field("offset", Offset);
        v.Field("anchor", Anchor);
    }
};

// Root, 9 groups of 10 parts and 9 more loose parts: 100 objects.
Engine::GameObject* BuildTree(Engine::GameObject* root)
{
    for (int g = 0; g < 9; ++g)
    {
        auto* group = Engine::GameObject::Create("group");
        group->GetTransform()->SetParent(root->GetTransform(), false);
        for (int p = 0; p < 10; ++p)
        {
            auto* part = Engine::GameObject::Create("part");
            part->GetTransform()->SetParent(group->GetTransform(), false);
            part->GetTransform()->SetLocalPosition({float(p), 0.f, float(g)});
            auto* c = part->AddComponent<Part>();
            c->Anchor = group->GetTransform();
            c->Speed = float(p);
        }
    }
    root->AddComponent<Part>();
    return root;
}

constexpr int templateObjects = 100;

// Destroys every 50 copies outside the timed region, so memory stays flat.
void DestroyBatchWhenFull(benchmark::State& state, Engine::Testing::FrameRunner& runner,
                          std::vector<Engine::GameObject*>& copies)
{
    if (copies.size() < 50)
        return;
    state.PauseTiming();
    for (auto* copy : copies)
        Engine::DestroyImmediate(copy);
    copies.clear();
    runner.Step();
    state.ResumeTiming();
}

void BM_Instantiate_100ObjectTemplate(benchmark::State& state)
{
    Engine::Testing::FrameRunner runner;
    auto* prototype = BuildTree(Engine::GameObject::Create("template"));
    // Arg 0: an inactive template (copies stay asleep); 1: active (Awake/OnEnable run).
    prototype->SetActive(state.range(0) != 0);
    std::vector<Engine::GameObject*> copies;
    for (auto _ : state)
    {
        copies.push_back(Engine::Instantiate(*prototype));
        DestroyBatchWhenFull(state, runner, copies);
    }
    state.counters["per_object"] = benchmark::Counter(
        templateObjects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Instantiate_100ObjectTemplate)->Arg(0)->Arg(1);

void BM_Build_100ObjectsByHand(benchmark::State& state)
{
    Engine::Testing::FrameRunner runner;
    std::vector<Engine::GameObject*> copies;
    for (auto _ : state)
    {
        auto* root = Engine::GameObject::Create("template");
        root->SetActive(state.range(0) != 0);
        copies.push_back(BuildTree(root));
        DestroyBatchWhenFull(state, runner, copies);
    }
    state.counters["per_object"] = benchmark::Counter(
        templateObjects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Build_100ObjectsByHand)->Arg(0)->Arg(1);

// N root objects with one component each, destroyed one by one in creation
// order; arg 1 says whether a frame ran first (Start done) or the components
// still wait for Start. Only the destruction is timed (manual time: the
// set-up of each round costs more than what is measured).
void BM_DestroyImmediate_Objects(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    const bool started = state.range(1) != 0;
    Engine::Testing::FrameRunner runner;
    std::vector<Engine::GameObject*> objects;
    objects.reserve(count);
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            auto* go = Engine::GameObject::Create("victim");
            go->AddComponent<IdleData>();
            objects.push_back(go);
        }
        if (started)
            runner.Step();
        const auto begin = std::chrono::steady_clock::now();
        for (auto* go : objects)
            Engine::DestroyImmediate(go);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        objects.clear();
        runner.Step(); // frees the destroyed objects
    }
    state.counters["per_object"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DestroyImmediate_Objects)
    ->ArgsProduct({{2000, 4000, 8000, 16000}, {0, 1}})
    ->ArgNames({"objects", "started"})
    ->UseManualTime()
    ->MinTime(0.05)
    ->Unit(benchmark::kMillisecond);

// N children of one parent with one component each, after a frame ran:
// arg 1 = 0 destroys them one by one in creation order, 1 destroys the
// parent with all of them. Only the destruction is timed.
void BM_DestroyImmediate_Children(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    const bool viaParent = state.range(1) != 0;
    Engine::Testing::FrameRunner runner;
    std::vector<Engine::GameObject*> children;
    children.reserve(count);
    for (auto _ : state)
    {
        auto* parent = Engine::GameObject::Create("parent");
        for (std::size_t i = 0; i < count; ++i)
        {
            auto* go = Engine::GameObject::Create("child");
            go->AddComponent<IdleData>();
            go->GetTransform()->SetParent(parent->GetTransform());
            children.push_back(go);
        }
        runner.Step();
        const auto begin = std::chrono::steady_clock::now();
        if (viaParent)
            Engine::DestroyImmediate(parent);
        else
            for (auto* go : children)
                Engine::DestroyImmediate(go);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        if (!viaParent)
            Engine::DestroyImmediate(parent);
        children.clear();
        runner.Step(); // frees the destroyed objects
    }
    state.counters["per_object"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DestroyImmediate_Children)
    ->ArgsProduct({{2000, 4000, 8000, 16000}, {0, 1}})
    ->ArgNames({"children", "via_parent"})
    ->UseManualTime()
    ->MinTime(0.05)
    ->Unit(benchmark::kMillisecond);

} // namespace
