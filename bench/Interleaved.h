#pragma once
// Two sides of a comparison timed in alternating short batches, so that a machine that
// slows down or speeds up during the run weighs on both alike; each side's figure is the
// median of its batches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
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

// As TimeInterleaved, for sides that time themselves: each call does one unit of work
// and returns the nanoseconds of the part to compare (set-up left out).
inline Interleaved TimeInterleavedParts(const std::function<double()>& engine,
                                        const std::function<double()>& reference, int rounds) {
  std::vector<double> e, r;
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 0) {
      e.push_back(engine());
      r.push_back(reference());
    } else {
      r.push_back(reference());
      e.push_back(engine());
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

// Reports a comparison as a speed-up (the reference's time over the engine's), with its
// aim, or with none (aim 0) where none is set.
inline void ReportSpeedup(benchmark::State& state, const char* what, const Interleaved& t, double aim) {
  state.counters["engine_ns"] = t.engineNs;
  state.counters["reference_ns"] = t.referenceNs;
  const double speedup = t.referenceNs / t.engineNs;
  state.counters["speedup"] = speedup;
  if (aim > 0)
    std::printf("%s: %.2f times faster (aim at least %.2f): %s\n", what, speedup, aim, speedup >= aim ? "met" : "NOT met");
  else
    std::printf("%s: %.2f times faster (no aim set)\n", what, speedup);
}

// Reports a ratio (the engine's time over the reference's) for which no aim is set.
inline void ReportRatio(benchmark::State& state, const char* what, const Interleaved& t) {
  state.counters["engine_ns"] = t.engineNs;
  state.counters["reference_ns"] = t.referenceNs;
  state.counters["ratio"] = t.Ratio();
  std::printf("%s: ratio %.3f (no aim set)\n", what, t.Ratio());
}

// The reference at its best: of several ways to do the same work, the fastest, by the
// median of a few short batches of each (interleaved in turn). Returns its index.
inline size_t Fastest(const std::vector<std::pair<std::string, std::function<void()>>>& ways, int batch,
                      int rounds) {
  using Clock = std::chrono::steady_clock;
  std::vector<std::vector<double>> times(ways.size());
  for (int round = 0; round < rounds; ++round)
    for (size_t w = 0; w < ways.size(); ++w) {
      const auto start = Clock::now();
      for (int i = 0; i < batch; ++i) ways[w].second();
      times[w].push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    }
  size_t best = 0;
  for (size_t w = 1; w < ways.size(); ++w)
    if (Median(times[w]) < Median(times[best])) best = w;
  return best;
}

}  // namespace vorn_bench
