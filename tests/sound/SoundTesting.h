#pragma once
// Shared set-up of the sound tests: a root whose sound system runs on the test device
// (positions move only as far as a test renders), with the events it raises recorded.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <deque>
#include <vector>

#include "common/Faults.h"
#include "core/CRoot.h"
#include "core/internal/RootAccess.h"
#include "mixer/AudioDevice.h"
#include "mixer/SoundBuffer.h"
#include "sound/CMusicStream.h"
#include "sound/CSoundBuffer.h"
#include "sound/CSoundSystem.h"
#include "support/Support.h"

namespace vorn_test {

class SoundSystemTest : public ::testing::Test {
 protected:
  // The test device's rate; 44,100 lets CD-rate music map frame for frame.
  virtual int DeviceRate() const { return 44100; }

  void SetUp() override {
    Vorn2DEngine::platform::AudioDevice::UseTestDevice(DeviceRate());
    root = Vorn2DEngine::CreateRoot();
    ASSERT_TRUE(root->Init("sound.log", 320, 240, 32));
    root->eventCallback = RecordEvent;
    RecordedEvents().clear();
    sound = root->GetSoundSystem();
    ASSERT_NE(sound->directSound, nullptr);
  }

  void TearDown() override {
    Vorn2DEngine::platform::DisarmAllFaults();
    root->Shutdown();
    delete root;
    Vorn2DEngine::platform::AudioDevice::UseRealDevice();
  }

  // Mixes `frames` output frames on the test device and returns them (stereo).
  std::vector<int16_t> Render(size_t frames) {
    std::vector<int16_t> out(2 * frames);
    sound->directSound->Render(out.data(), frames);
    return out;
  }

  // Events with the number of output frames rendered when they were raised.
  struct TimedEvent {
    size_t at;
    Event event;
  };

  // Plays `frames` output frames as frames of the game of `step` output frames each,
  // the sound system's Update after each. Returns what was heard. With `timed`, the
  // events raised go there with their time instead of staying recorded.
  std::vector<int16_t> PlayFrames(size_t frames, size_t step = 735, std::vector<TimedEvent>* timed = nullptr) {
    std::vector<int16_t> heard;
    for (size_t done = 0; done < frames;) {
      const size_t n = std::min(step, frames - done);
      const std::vector<int16_t> part = Render(n);
      heard.insert(heard.end(), part.begin(), part.end());
      sound->Update();
      done += n;
      rendered_ += n;
      if (timed) {
        for (const Event& e : TakeEvents()) timed->push_back({rendered_, e});
      }
    }
    return heard;
  }

  std::vector<Event> TakeEvents() {
    std::vector<Event> e = RecordedEvents();
    RecordedEvents().clear();
    return e;
  }

  char* Name(std::string text) {
    names_.push_back(std::move(text));
    return names_.back().data();
  }

  Vorn2DEngine::CRoot* root = nullptr;
  Vorn2DEngine::CSoundSystem* sound = nullptr;

 private:
  std::deque<std::string> names_;  // stable addresses
  size_t rendered_ = 0;
};

}  // namespace vorn_test
