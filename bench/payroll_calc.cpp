// One source-deduction calculation, averaged over the worked cases of the calculator's tests
// (every province, year and frequency, caps, claims and exemptions). Counts the heap
// allocations made while calculating, which should be none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "../tests/payroll/worked_cases.hpp"

namespace {

std::atomic<long> allocations{0};

}  // namespace

// The replaced operators pair malloc with free themselves; GCC can't see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Prepared {
  const payroll::rates::TaxYear* year;
  payroll::calc::DeductionInput input;
};

void BM_Calculate(benchmark::State& state) {
  std::vector<Prepared> cases;
  for (const auto& c : worked::worked_cases) {
    const auto* year = payroll::rates::for_pay_date(c.pay_date).value();
    cases.push_back({year, worked::input_for(c, *year)});
  }
  std::size_t next = 0;
  long before = allocations.load();
  for (auto _ : state) {
    const auto& c = cases[next];
    auto deductions = payroll::calc::calculate(*c.year, c.input);
    benchmark::DoNotOptimize(deductions);
    if (++next == cases.size()) next = 0;
  }
  state.counters["allocations_per_call"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Calculate);

}  // namespace
