/*
 * Spreads numbered work items over forked processes that share one anonymous memory mapping, which
 * holds two counters followed by one record per item. Workers draw the next index from the shared
 * counter until none is left, while the parent polls for their exit and reports progress. The
 * records reach the caller's buffer only after every worker has succeeded and the done count
 * matches. With one job, no process is started and the records are written directly.
 */
#include "tools/solver/ForkPool.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Quorl::Tools::Solver
{
namespace
{
struct SharedHeader
{
    // The next index to hand out. It ends above the item count, because each worker draws one
    // index too many before it stops: 10 items and 4 workers leave it at 14, while Done ends at
    // 10.
    std::atomic<int> Next{0};
    std::atomic<int> Done{0};
};
// An atomic that needs a lock may keep it in memory private to one process, where it would not
// guard against the others.
static_assert(std::atomic<int>::is_always_lock_free, "counters are shared between processes");

void RunInProcess(int count, std::size_t recordSize,
                  const std::function<std::function<void(int, void*)>()>& makeWorker,
                  const ProgressFunction& progress, void* records)
{
    auto work = makeWorker();
    for (int i = 0; i < count; ++i)
    {
        // The index is widened before multiplying, so a large offset does not overflow int.
        work(i, static_cast<char*>(records) + static_cast<std::size_t>(i) * recordSize);
        if (progress)
            progress(i + 1, count);
    }
}

[[noreturn]] void WorkerMain(pid_t parent, SharedHeader& header, char* shared, int count,
                             std::size_t recordSize,
                             const std::function<std::function<void(int, void*)>()>& makeWorker)
{
    // A worker ends with the process that started it (stopped or crashed).
#ifndef __EMSCRIPTEN__
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    // If the parent died before prctl took effect, no signal will ever come, but the parent id has
    // already changed.
    if (::getppid() != parent)
        ::_exit(4);
    int rc = 0;
    try
    {
        auto work = makeWorker();
        // fetch_add gives each index to exactly one worker, so quick workers simply take more
        // items.
        for (int i = header.Next.fetch_add(1); i < count; i = header.Next.fetch_add(1))
        {
            work(i, shared + static_cast<std::size_t>(i) * recordSize);
            header.Done.fetch_add(1);
        }
    }
    catch (const std::exception& e)
    {
        std::cerr << "solver worker " << ::getpid() << ": " << e.what() << "\n";
        rc = 3;
    }
    // _exit flushes nothing, so the error text has to be pushed out here.
    std::cerr.flush();
    // No exit handlers: they belong to the parent's objects.
    ::_exit(rc);
}

// Signals all workers before waiting, so they shut down side by side. Reaped entries are -1 and
// must be skipped, since kill(-1) would signal every process the user may reach.
void StopWorkers(const std::vector<pid_t>& pids)
{
    for (pid_t pid : pids)
        if (pid > 0)
            ::kill(pid, SIGTERM);
    for (pid_t pid : pids)
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
}
} // namespace

int AvailableCores()
{
#ifdef __EMSCRIPTEN__
    return 1; // one process under Node.js: no fork there
#endif
    // Counts the cores the affinity mask allows, which can be fewer than the machine has.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

void RunIndexedRecords(int count, int jobs, std::size_t recordSize,
                       const std::function<std::function<void(int, void*)>()>& makeWorker,
                       const ProgressFunction& progress, void* records)
{
    if (count <= 0)
        return;
    jobs = std::min(jobs, count);
    if (jobs <= 1)
    {
        RunInProcess(count, recordSize, makeWorker, progress, records);
        return;
    }
    const std::size_t bytes = sizeof(SharedHeader) + static_cast<std::size_t>(count) * recordSize;
    void* map = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
        throw std::runtime_error(std::string("cannot map shared memory for the workers: ") +
                                 std::strerror(errno));
    auto* header = new (map) SharedHeader();
    char* shared = static_cast<char*>(map) + sizeof(SharedHeader);

    // Text still buffered at the fork would be copied into every child and could be printed again.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::vector<pid_t> pids;
    std::string failure;
    const pid_t parent = ::getpid();
    for (int j = 0; j < jobs; ++j)
    {
        const pid_t pid = ::fork();
        if (pid == 0)
            WorkerMain(parent, *header, shared, count, recordSize, makeWorker);
        if (pid < 0)
        {
            failure = std::string("cannot start a worker process: ") + std::strerror(errno);
            break;
        }
        pids.push_back(pid);
    }
    int running = static_cast<int>(pids.size());
    while (failure.empty() && running > 0)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (pid_t& pid : pids)
        {
            if (pid <= 0)
                continue;
            int status = 0;
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == 0)
                continue;
            if (r < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                failure = "solver worker " + std::to_string(pid) +
                          (r >= 0 && WIFSIGNALED(status)
                               ? " was killed by signal " + std::to_string(WTERMSIG(status))
                               : " failed");
            // The system may reuse a reaped process id, so it is dropped at once and StopWorkers
            // will not signal a stranger.
            pid = -1;
            --running;
        }
        if (progress)
            progress(std::min(header->Done.load(), count), count);
    }
    // After a failure this ends the remaining workers. After a normal run every entry is -1 and
    // nothing happens.
    StopWorkers(pids);
    if (failure.empty() && header->Done.load() != count)
        failure = "the workers stopped after " + std::to_string(header->Done.load()) + " of " +
                  std::to_string(count) + " items";
    if (failure.empty())
        std::memcpy(records, shared, static_cast<std::size_t>(count) * recordSize);
    // The mapping is released before the throw, so the failure path frees it too.
    header->~SharedHeader();
    ::munmap(map, bytes);
    if (!failure.empty())
        throw std::runtime_error(failure);
}

} // namespace Quorl::Tools::Solver
