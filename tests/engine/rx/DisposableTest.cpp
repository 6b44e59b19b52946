// Disposables: at-most-once actions and the three containers.
#include <gtest/gtest.h>

#include <vector>

#include "engine/rx/CompositeDisposable.h"
#include "engine/rx/RefCountDisposable.h"
#include "engine/rx/SerialDisposable.h"

namespace
{

using namespace Engine::Rx;

// Counts how often its actions run. They capture this, so a Counter must outlive the disposables
// made from it; the tests declare it before them, and locals are destroyed in reverse order.
struct Counter
{
    int count = 0;
    Disposable Make()
    {
        return Disposable::Create([this] { ++count; });
    }
};

TEST(Disposable, ActionRunsOnceAndTheEmptyHandleIsHarmless)
{
    Counter c;
    auto d = c.Make();
    // Copies share one state: the first Dispose through either handle runs the action, and the
    // other then reports itself disposed.
    auto copy = d;
    d.Dispose();
    copy.Dispose();
    EXPECT_EQ(c.count, 1);
    EXPECT_TRUE(copy.IsDisposed());
    Disposable empty;
    empty.Dispose();
    EXPECT_TRUE(empty.IsDisposed());
    EXPECT_FALSE(empty);
}

TEST(CompositeDisposable, DisposesAllOnceAndLaterAdditionsAtOnce)
{
    Counter c;
    CompositeDisposable group;
    c.Make().AddTo(group);
    c.Make().AddTo(group);
    EXPECT_EQ(group.Count(), 2u);
    group.Dispose();
    group.Dispose();
    EXPECT_EQ(c.count, 2);
    // The group is already closed, so the newcomer is disposed as it is added and not stored.
    c.Make().AddTo(group);
    EXPECT_EQ(c.count, 3);
    EXPECT_EQ(group.Count(), 0u);
}

TEST(CompositeDisposable, ClearKeepsTheGroupUsableAndRemoveDisposesOne)
{
    Counter c;
    CompositeDisposable group;
    auto a = c.Make();
    group.Add(a);
    group.Add(c.Make());
    EXPECT_TRUE(group.Remove(a));
    // The first Remove took the item out and disposed it; the second finds nothing and leaves the
    // count at 1.
    EXPECT_FALSE(group.Remove(a));
    EXPECT_EQ(c.count, 1);
    group.Clear();
    EXPECT_EQ(c.count, 2);
    EXPECT_FALSE(group.IsDisposed());
    group.Add(c.Make());
    EXPECT_EQ(c.count, 2);
}

TEST(CompositeDisposable, AnItemThatAddsToTheGroupWhileItIsClearedIsKept)
{
    Counter c;
    CompositeDisposable group;
    // This action adds to the group in the middle of Clear. Clear has to detach its items before
    // it disposes them, or the newcomer would be lost with the old ones.
    group.Add(Disposable::Create([&] { group.Add(c.Make()); }));
    group.Clear();
    EXPECT_EQ(group.Count(), 1u);
    group.Dispose();
    EXPECT_EQ(c.count, 1);
}

TEST(SerialDisposable, ReplacingDisposesThePreviousAndDisposalIsFinal)
{
    Counter c;
    SerialDisposable serial;
    serial.SetDisposable(c.Make());
    serial.SetDisposable(c.Make());
    EXPECT_EQ(c.count, 1);
    serial.Dispose();
    EXPECT_EQ(c.count, 2);
    // A disposed slot keeps nothing, so the new item is disposed on assignment and the count goes
    // from 2 to 3.
    serial.SetDisposable(c.Make());
    EXPECT_EQ(c.count, 3);
}

TEST(RefCountDisposable, ReleasesOnlyAfterThePrimaryAndEveryDependent)
{
    Counter c;
    auto shared = std::make_shared<RefCountDisposable>(c.Make());
    auto first = shared->GetDisposable();
    auto second = shared->GetDisposable();
    first.Dispose();
    first.Dispose(); // counted once
    shared->Dispose();
    // The second handle is still open, so disposing the primary releases nothing yet. Had the
    // repeated Dispose counted, the action would have run here.
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(shared->Count(), 1u);
    second.Dispose();
    EXPECT_EQ(c.count, 1);
    EXPECT_TRUE(shared->IsDisposed());
    // After the release there is nothing left to share, and the handle returned tests false.
    EXPECT_FALSE(shared->GetDisposable());

    Counter unused;
    auto alone = std::make_shared<RefCountDisposable>(unused.Make());
    alone->Dispose();
    EXPECT_EQ(unused.count, 1);
}

} // namespace
