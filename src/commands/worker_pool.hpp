#pragma once
// Worker threads on which command bodies run: a fixed set, or one that grows by a thread
// whenever a task would otherwise wait (for bodies that wait on outside services).
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace commands {

class WorkerPool {
public:
  enum class Growth { fixed, on_demand };
  explicit WorkerPool(unsigned threads, Growth growth = Growth::fixed);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void post(std::function<void()> task);

private:
  void work();
  void start_thread();
  Growth growth_;
  unsigned idle_ = 0;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace commands
