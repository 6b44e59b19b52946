/*
 * Checks when disposable resources run their release action: on an explicit Dispose, on
 * destruction, or with the last holder of a counted resource. The tests count releases in local
 * variables or record their order, and several dispose more than once to show that the action does
 * not repeat.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/testing/FrameRunner.h"
#include "qn/assetbundle/DisposableResource.h"
#include "qn/assetbundle/RefCountDisposableResource.h"

namespace
{

namespace AB = QN::AssetBundle;
using AB::DisposableResource;
using Engine::Rx::Disposable;
using ::testing::ElementsAre;

TEST(DisposableResourceTest, AnonymousResourceRunsItsActionOnceAlsoWhenDropped)
{
    int released = 0, reads = 0;
    // The getter bumps reads and then yields 42 through the comma operator, so reads tells how
    // often Value reached it.
    auto resource = DisposableResource::Create<int>([&] { ++released; }, [&] { return ++reads, 42; });
    EXPECT_EQ(resource->Value(), 42);
    resource->Dispose();
    resource->Dispose();
    EXPECT_EQ(released, 1);
    EXPECT_EQ(resource->Value(), 0); // the default value, without the getter
    EXPECT_EQ(reads, 1);

    int droppedRelease = 0;
    // No Dispose comes before the reset; dropping the returned pointer is expected to run the
    // action by itself.
    DisposableResource::Create<int>([&] { ++droppedRelease; }, [] { return 1; }).reset();
    EXPECT_EQ(droppedRelease, 1);

    int fromValue = 0;
    DisposableResource::Create<int>(Disposable::Create([&] { ++fromValue; }), 5).reset();
    EXPECT_EQ(fromValue, 0); // released only by an explicit Dispose
    auto value = DisposableResource::Create<int>(Disposable::Create([&] { ++fromValue; }), 5);
    value->Dispose();
    value->Dispose();
    EXPECT_EQ(fromValue, 1);
    // Unlike the getter form above, a resource made from a value still returns it after Dispose.
    EXPECT_EQ(value->Value(), 5);
}

TEST(DisposableResourceTest, DoOnDisposeDisposesTheSourceFirst)
{
    std::vector<std::string> order;
    auto src = DisposableResource::Create<int>(Disposable::Create([&] { order.push_back("src"); }), 3);
    auto plus = DisposableResource::DoOnDispose<int>(src, [&] { order.push_back("act"); });
    EXPECT_EQ(plus->Value(), 3);
    plus->Dispose();
    plus->Dispose();
    // Two Dispose calls leave two entries, not four.
    EXPECT_THAT(order, ElementsAre("src", "act"));
}

TEST(DisposableResourceTest, RefCountDisposesTheSourceWithTheLastHolder)
{
    int released = 0;
    auto counted = DisposableResource::RefCount<int>(
        DisposableResource::Create<int>(Disposable::Create([&] { ++released; }), 9));
    auto a = counted->GetDisposableResource();
    auto b = counted->GetDisposableResource();
    EXPECT_EQ(b->Value(), 9);
    // Three holds exist here: counted's own and the two handles. Disposing counted and a leaves
    // one, so the source lives until b goes.
    counted->Dispose();
    a->Dispose();
    EXPECT_EQ(released, 0);
    EXPECT_FALSE(counted->IsDisposed());
    b->Dispose();
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(counted->IsDisposed());

    int last = 0;
    auto fresh = AB::RefCountDisposableResource<int>::Create([&] { ++last; }, 1);
    // Trades the creator's own hold for a handle in one step. The action must not run in between,
    // so last stays 0 until the handle goes.
    auto handle = fresh->DisposeAndGetDisposableResouce();
    EXPECT_EQ(last, 0);
    handle->Dispose();
    EXPECT_EQ(last, 1);
}

TEST(DisposableResourceTest, DisposeForceReleasesAtOnceAndOnlyOnce)
{
    int released = 0;
    auto counted = AB::RefCountDisposableResource<int>::Create([&] { ++released; }, 1);
    auto handle = counted->GetDisposableResource();
    counted->DisposeForce();
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(counted->IsDisposed());
    // The forced release bypassed the count, so disposing the outstanding holds must not run the
    // action again.
    handle->Dispose();
    counted->Dispose();
    EXPECT_EQ(released, 1);
}

TEST(DisposableResourceTest, DestructionUponDisposalDestroysALiveObject)
{
    Engine::Testing::FrameRunner runner;
    // A null object gives a null resource, not a resource around nothing.
    EXPECT_EQ(DisposableResource::CreateDestructionUponDisposal<Engine::GameObject>(nullptr), nullptr);
    auto* object = Engine::GameObject::Create("Held");
    auto resource = DisposableResource::CreateDestructionUponDisposal(object);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->Value(), object);
    resource->Dispose();
    // Destroyed objects leave at the end of a frame, so one step has to pass before Find is asked.
    runner.Step(1);
    EXPECT_EQ(Engine::GameObject::Find("Held"), nullptr);
}

} // namespace
