#pragma once
// Runs indexed work items over several worker processes and gathers their
// results in index order. The engine's world is process-wide, so each worker
// plays in a process of its own (forked from the caller, with everything the
// caller set up); the results travel back through shared memory. One job runs
// the items in this process, in order. Items must not depend on each other:
// then the results are the same whatever the job count.
#include <cstddef>
#include <functional>
#include <type_traits>
#include <vector>

namespace Quorl::Tools::Solver
{

// The cores this process may run on (at least 1).
int AvailableCores();

// Called with the items done so far and the total, from the calling process.
using ProgressFunction = std::function<void(int done, int total)>;

// Byte-level form of RunIndexed: `makeWorker` is called once in every worker
// process and returns the function that fills the record of one item.
// Throws std::runtime_error when a worker fails or cannot be started.
void RunIndexedRecords(int count, int jobs, std::size_t recordSize,
                       const std::function<std::function<void(int, void*)>()>& makeWorker,
                       const ProgressFunction& progress, void* records);

// Runs work items 0 … count − 1 over `jobs` processes; result i is item i's.
template <class R>
std::vector<R> RunIndexed(int count, int jobs, const std::function<std::function<R(int)>()>& makeWorker,
                          const ProgressFunction& progress = {})
{
    static_assert(std::is_trivially_copyable_v<R>, "results travel between processes as bytes");
    std::vector<R> results(static_cast<std::size_t>(count));
    RunIndexedRecords(
        count, jobs, sizeof(R),
        [&makeWorker]() -> std::function<void(int, void*)>
        {
            auto work = makeWorker();
            return [work](int i, void* record) { *static_cast<R*>(record) = work(i); };
        },
        progress, results.data());
    return results;
}

} // namespace Quorl::Tools::Solver
