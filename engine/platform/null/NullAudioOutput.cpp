// Sound output without a sound device: each open output is a thread that pulls 256
// frames from the mixer every 256 frames' time of the output's rate and drops them, so
// that buffers play, loop and finish in real time (their status and the sound events
// come as with a device) and nothing is heard.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "../../mixer/AudioDevice.h"
#include "../AudioOutput.h"

namespace Vorn2DEngine::platform::audio_output {
namespace {

constexpr size_t kPeriodFrames = 256;
// After a stall longer than this (a suspended process) the pace starts afresh instead
// of catching up at once.
constexpr auto kLongestCatchUp = std::chrono::milliseconds(100);

struct Pull {
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  std::thread thread;
};

std::mutex g_outputsMutex;
std::map<uint32_t, std::unique_ptr<Pull>> g_outputs;
uint32_t g_nextId = 1;

void PullAtTheRate(Pull* pull, AudioDevice* device, int rate) {
  using clock = std::chrono::steady_clock;
  std::vector<int16_t> dropped(kPeriodFrames * 2);
  const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(
      static_cast<double>(kPeriodFrames) / rate));
  auto next = clock::now();
  std::unique_lock<std::mutex> lock(pull->mutex);
  while (!pull->stop) {
    lock.unlock();
    device->Render(dropped.data(), kPeriodFrames);
    lock.lock();
    next += period;
    const auto now = clock::now();
    if (now - next > kLongestCatchUp) next = now;
    pull->wake.wait_until(lock, next, [pull] { return pull->stop; });
  }
}

bool StartService() { return true; }
void StopService() {}

uint32_t Open(AudioDevice* device, int* rate) {
  auto pull = std::make_unique<Pull>();
  const int pace = *rate > 0 ? *rate : 48000;  // the rate asked for is the output's
  try {
    pull->thread = std::thread(PullAtTheRate, pull.get(), device, pace);
  } catch (const std::system_error&) {
    return 0;  // no thread: the output cannot be opened
  }
  std::lock_guard<std::mutex> lock(g_outputsMutex);
  const uint32_t id = g_nextId++;
  g_outputs[id] = std::move(pull);
  return id;
}

void Close(uint32_t id) {
  std::unique_ptr<Pull> pull;
  {
    std::lock_guard<std::mutex> lock(g_outputsMutex);
    auto it = g_outputs.find(id);
    if (it == g_outputs.end()) return;
    pull = std::move(it->second);
    g_outputs.erase(it);
  }
  {
    std::lock_guard<std::mutex> lock(pull->mutex);
    pull->stop = true;
  }
  pull->wake.notify_all();
  pull->thread.join();
}

}  // namespace

const Output& Chosen() {
  static const Output null{StartService, StopService, Open, Close};
  return null;
}

}  // namespace Vorn2DEngine::platform::audio_output
