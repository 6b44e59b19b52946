#pragma once
// A time limit that holds while the calling thread is busy: when the process
// is still alive after `limit`, `message` goes to standard error and the
// process ends with status 1. Destroying the watchdog first stops it.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace QN::Tool
{

class Watchdog
{
public:
    Watchdog(std::chrono::duration<float> limit, std::string message)
        : thread(
              [this, limit, message = std::move(message)]
              {
                  std::unique_lock lock(mutex);
                  if (wake.wait_for(lock, limit, [this] { return stopped; }))
                      return;
                  std::fputs(message.c_str(), stderr);
                  std::fflush(stderr);
                  std::_Exit(1);
              })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex);
            stopped = true;
        }
        wake.notify_all();
        thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;
    std::thread thread; // last: it starts once the members above exist
};

} // namespace QN::Tool
