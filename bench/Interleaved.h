#pragma once
// Two sides of a comparison timed in alternating short batches, so that a machine that
// slows down or speeds up during the run weighs on both alike; each side's figure is the
// median of its batches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace vorn_bench {

struct Interleaved {
  double engineNs;     // median time of one unit of work, the engine's side
  double referenceNs;  // the same, the reference side
  double Ratio() const { return engineNs / referenceNs; }
};

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// Runs `rounds` pairs of batches of `batch` units each, engine first in even rounds and
// reference first in odd ones.
inline Interleaved TimeInterleaved(const std::function<void()>& engine, const std::function<void()>& reference,
                                   int batch, int rounds) {
  using Clock = std::chrono::steady_clock;
  auto timeBatch = [batch](const std::function<void()>& work) {
    const auto start = Clock::now();
    for (int i = 0; i < batch; ++i) work();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / batch;
  };
  std::vector<double> e, r;
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 0) {
      e.push_back(timeBatch(engine));
      r.push_back(timeBatch(reference));
    } else {
      r.push_back(timeBatch(reference));
      e.push_back(timeBatch(engine));
    }
  }
  return {Median(e), Median(r)};
}

// Reports a comparison as the benchmark's counters and prints it with its aim.
inline void Report(benchmark::State& state, const char* what, const Interleaved& t, double aim, bool aimIsMaximum) {
  state.counters["engine_ns"] = t.engineNs;
  state.counters["reference_ns"] = t.referenceNs;
  state.counters["ratio"] = t.Ratio();
  const bool met = aimIsMaximum ? t.Ratio() <= aim : t.Ratio() >= aim;
  std::printf("%s: ratio %.3f (aim %s %.2f): %s\n", what, t.Ratio(), aimIsMaximum ? "at most" : "at least", aim,
              met ? "met" : "NOT met");
}

}  // namespace vorn_bench
