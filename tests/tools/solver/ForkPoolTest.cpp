// Work items over worker processes: results in index order whatever the job
// count, and a worker that fails is reported rather than its items lost.
#include <gtest/gtest.h>

#include <stdexcept>
#include <unistd.h>

#include "tools/solver/ForkPool.h"

namespace Quorl::Tools::Solver
{
namespace
{

// Holds plain values only, which mean the same after they have come back from another process.
struct Item
{
    int Index;
    long Square;
    bool InCaller;
};

TEST(ForkPoolTest, ResultsComeBackInIndexOrderForAnyJobCount)
{
    // Taken before any worker starts and captured by value, so a differing getpid() inside an item
    // shows that it ran in another process.
    const pid_t caller = ::getpid();
    const auto makeWorker = [caller]() -> std::function<Item(int)> {
        return [caller](int i) { return Item{i, static_cast<long>(i) * i, ::getpid() == caller}; };
    };
    // 37 items divide evenly by neither 2 nor 5, and 40 jobs are more than there are items.
    for (int jobs : {1, 2, 5, 40})
    {
        // Progress may repeat a count but must not fall, and has to end at the full 37.
        int lastDone = 0;
        const auto items = RunIndexed<Item>(37, jobs, makeWorker,
                                            [&](int done, int total)
                                            {
                                                EXPECT_EQ(total, 37);
                                                EXPECT_GE(done, lastDone);
                                                lastDone = done;
                                            });
        // Stops here on a wrong size, since the loop below indexes up to 36.
        ASSERT_EQ(items.size(), 37u) << jobs << " jobs";
        for (int i = 0; i < 37; ++i)
        {
            EXPECT_EQ(items[static_cast<std::size_t>(i)].Index, i) << jobs << " jobs";
            EXPECT_EQ(items[static_cast<std::size_t>(i)].Square, static_cast<long>(i) * i) << jobs << " jobs";
            // One job plays in the caller; more play in worker processes.
            EXPECT_EQ(items[static_cast<std::size_t>(i)].InCaller, jobs == 1) << jobs << " jobs";
        }
        EXPECT_EQ(lastDone, 37) << jobs << " jobs";
    }
    EXPECT_TRUE(RunIndexed<Item>(0, 4, makeWorker).empty());
}

TEST(ForkPoolTest, AWorkerThatFailsIsReported)
{
    const auto makeWorker = []() -> std::function<int(int)>
    {
        return [](int i)
        {
            if (i == 5)
                throw std::runtime_error("item 5 cannot be played");
            return i;
        };
    };
    // With three jobs the exception is thrown in a worker process and cannot cross into this one
    // by itself, so the pool has to raise its own here. With one job it comes from the caller's
    // process, and callers see the same type either way.
    EXPECT_THROW(RunIndexed<int>(12, 3, makeWorker), std::runtime_error);
    EXPECT_THROW(RunIndexed<int>(12, 1, makeWorker), std::runtime_error);
}

} // namespace
} // namespace Quorl::Tools::Solver
