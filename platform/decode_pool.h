// The pool of worker threads that decode file bodies (pictures and sounds) while
// the game thread goes on; the caller waits on a future only where it needs the result.
#pragma once
#include <future>

namespace platform_decode {

// Queues a task; the workers start with the first one.
void Submit(std::packaged_task<void()> task);
// Waits for every queued task, then ends the workers; a later Submit starts them again.
void StopWorkers();

// Runs fn on a worker and gives its result through the future.
template <class Fn>
auto Run(Fn fn) -> std::future<decltype(fn())> {
  std::packaged_task<decltype(fn())()> task(std::move(fn));
  auto result = task.get_future();
  Submit(std::packaged_task<void()>([task = std::move(task)]() mutable { task(); }));
  return result;
}

}  // namespace platform_decode
