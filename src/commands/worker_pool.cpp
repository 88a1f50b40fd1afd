#include "commands/worker_pool.hpp"

namespace commands {

WorkerPool::WorkerPool(unsigned threads, Growth growth) : growth_(growth) {
  if (threads == 0 && growth == Growth::fixed) threads = 1;
  std::lock_guard lock(mutex_);
  for (unsigned i = 0; i < threads; ++i) start_thread();
}

// Called with the mutex held; the new thread counts as idle until it takes a task.
void WorkerPool::start_thread() {
  ++idle_;
  threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // Threads are kept once started, so the pool stays at the most calls that waited at once.
    if (growth_ == Growth::on_demand && idle_ < tasks_.size()) start_thread();
  }
  ready_.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      --idle_;
    }
    task();
    task = nullptr;
    std::lock_guard lock(mutex_);
    ++idle_;
  }
}

}  // namespace commands
