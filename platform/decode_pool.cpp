// The shared decoding workers: a queue under one lock and up to kMaxDecoders threads.
#include "platform/decode_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr unsigned kMaxDecoders = 8;

class DecoderPool {
 public:
  // A program that ends without shutting the platform down still ends cleanly.
  ~DecoderPool() { Stop(); }

  // A pool that cannot start a single thread runs the task here and now.
  void Submit(std::packaged_task<void()> task) {
    {
      std::lock_guard lock(mutex_);
      if (workers_.empty()) StartWorkers();
      if (!workers_.empty()) {
        queue_.push_back(std::move(task));
        ++unfinished_;
        wake_.notify_one();
        return;
      }
    }
    task();
  }

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    stopping_ = false;
  }

 private:
  // As many as the system gives, up to the count wanted.
  void StartWorkers() {
    unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxDecoders);
    try {
      workers_.reserve(count);
      for (unsigned i = 0; i < count; ++i) workers_.emplace_back([this] { Work(); });
    } catch (const std::exception&) {
    }
  }

  // Runs queued tasks until told to stop and the queue is empty.
  void Work() {
    for (;;) {
      std::packaged_task<void()> task;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      RunTask(task);
      task = {};  // what the decode held is freed before the pool may fall idle
      Finished();
    }
  }

  // A task keeps what it throws in its future; nothing may end a worker.
  static void RunTask(std::packaged_task<void()>& task) {
    try {
      task();
    } catch (...) {
    }
  }

  // When the last queued decode is done, the memory its buffers took while
  // decoding goes back to the system instead of staying with the process.
  void Finished() {
    bool idle = false;
    {
      std::lock_guard lock(mutex_);
      idle = --unfinished_ == 0;
    }
    if (idle) ReturnFreedMemory();
  }

  static void ReturnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::packaged_task<void()>> queue_;
  std::vector<std::thread> workers_;
  size_t unfinished_ = 0;  // queued or running
  bool stopping_ = false;
};

DecoderPool g_pool;

}  // namespace

namespace platform_decode {

void Submit(std::packaged_task<void()> task) { g_pool.Submit(std::move(task)); }

void StopWorkers() { g_pool.Stop(); }

}  // namespace platform_decode
