// Serving the page itself: perfect-hash look-up plus Brotli decompression of index.html,
// and the fallback path that a reloaded route address takes.
#include <benchmark/benchmark.h>

#include "assets/asset_table.hpp"

static void BM_FindOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(assets::find("/_app/version.json"));
}
BENCHMARK(BM_FindOnly);

static void BM_ServeIndex(benchmark::State& state) {
  for (auto _ : state) {
    auto served = assets::serve("/index.html");
    benchmark::DoNotOptimize(served);
  }
}
BENCHMARK(BM_ServeIndex);

static void BM_ServeRouteAddress(benchmark::State& state) {
  for (auto _ : state) {
    auto served = assets::serve("/sales/invoices/12");
    benchmark::DoNotOptimize(served);
  }
}
BENCHMARK(BM_ServeRouteAddress);
