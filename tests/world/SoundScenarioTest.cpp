// Units with sounds in a whole engine: fights with their hit sounds, and handlers of a
// unit's sound events that delete the unit or its map.
#include <gtest/gtest.h>

#include "core/CRoot.h"
#include "fixtures/WavWriter.h"
#include "mixer/AudioDevice.h"
#include "sound/CSoundSystem.h"
#include "support/Support.h"
#include "WorldTest.h"

using namespace Vorn2DEngine;

namespace vorn_test {
namespace {

class SoundScenarioTest : public ::testing::Test, protected WorldBuilder {
 protected:
  void SetUp() override {
    platform::AudioDevice::UseTestDevice(22050);
    root = CreateRoot();
    ASSERT_TRUE(root->Init("world.log", 320, 240, 32));
    sound = root->GetSoundSystem();
    world = root->GetWorldManager();
    root->eventCallback = RecordEvent;
    RecordedEvents().clear();
    const std::string wav = WavFile(WavLayout{}, std::string(40, '\x10'));  // 20 samples
    ASSERT_TRUE(WriteFile(dir / "blip.wav", wav));
    for (int slot = 0; slot < 3; ++slot) {
      std::string name = dir / "blip.wav";
      ASSERT_TRUE(sound->LoadSound(slot, name.data()));
    }
    ASSERT_TRUE(world->CreateMap(0, 8, 8));
    RecordedEvents().clear();
  }
  void TearDown() override {
    root->Shutdown();
    delete root;
    platform::AudioDevice::UseRealDevice();
  }
  // One frame of the game: the world's update, then enough sound for the blips to end.
  void Frame(float seconds) {
    root->frameTime = seconds;
    world->Update();
    std::vector<int16_t> out(2 * 4096);
    sound->directSound->Render(out.data(), 4096);
    sound->Update();
  }
  int Started(int slot) const {
    int n = 0;
    for (const Event& e : RecordedEvents()) n += e.type == SoundStarted && e.a == slot;
    return n;
  }

  ScratchDir dir{"sounds"};
  CRoot* root = nullptr;
  CSoundSystem* sound = nullptr;
};

TEST_F(SoundScenarioTest, TwoUnitsFightUntilOneFallsWithAHitSoundPerSwing) {
  CUnit* a = Unit(0, 0, 2.0f, 2.0f);
  CUnit* b = Unit(0, 1, 3.0f, 2.0f);
  a->direction = 7;  // facing b
  b->direction = 3;  // facing a
  a->attack = 12.0f;
  b->attack = 9.0f;
  a->hitSound = 1;
  b->hitSound = 2;
  for (CUnit* u : {a, b}) u->speed = 10.0f;
  int frames = 0;
  while (a->health > 0.0f && b->health > 0.0f && frames < 3000) {
    for (CUnit* u : {a, b})
      if (u->state == CUnit::Idle) u->state = CUnit::Attacking;  // the game orders the next swing
    Frame(1.0f / 30);
    ++frames;
  }
  ASSERT_LT(frames, 3000);
  EXPECT_EQ(b->health, 0.0f);  // the harder hitter strikes first and wins
  EXPECT_GT(a->health, 0.0f);
  EXPECT_GE(a->attackExperience, 9.0f);
  EXPECT_EQ(Started(1), int(a->attackExperience));
  EXPECT_EQ(Started(2), int(b->attackExperience));
  EXPECT_EQ(b->defenceExperience, a->attackExperience);
  for (int i = 0; i < 100; ++i) Frame(1.0f / 30);
  EXPECT_EQ(b->state, CUnit::Dying);
  EXPECT_EQ(b->animFrame, 7.0f);
  // The game raises the fallen one: it rises and stands idle again.
  b->health = 50.0f;
  b->state = CUnit::Rising;
  for (int i = 0; i < 30; ++i) Frame(1.0f / 30);
  EXPECT_EQ(b->state, CUnit::Idle);
}

CWorldManager* g_world = nullptr;
int g_deleteOn = -1;
bool g_deleteMap = false;
void DeleteOnSound(int type, int a, int) {
  if (type != SoundStarted || a != g_deleteOn) return;
  if (g_deleteMap) {
    g_world->DeleteMap(0);
  } else {
    g_world->DeleteUnit(0, 0);
  }
}

TEST_F(SoundScenarioTest, AHandlerMayDeleteTheUnitOrItsMapDuringItsSound) {
  for (bool map : {false, true}) {
    ASSERT_TRUE(world->CreateMap(0, 8, 8));
    CUnit* walker = Unit(0, 0, 1.0f, 1.0f);
    walker->speed = 1.0f;
    walker->stepSound = 0;
    walker->state = CUnit::Walking;
    walker->animFrame = 3.0f;  // the step sound plays in the first tick
    CUnit* later = Unit(0, 1, 5.0f, 5.0f);
    later->energy = 50.0f;
    ASSERT_TRUE(walker->MoveTo(6, 1));
    g_world = world;
    g_deleteOn = 0;
    g_deleteMap = map;
    root->eventCallback = DeleteOnSound;
    Frame(0.05f);
    root->eventCallback = RecordEvent;
    EXPECT_EQ(world->IsValidMap(0), !map);
    EXPECT_FALSE(world->IsValidUnit(0, 0));
    if (!map) {
      ASSERT_TRUE(world->IsValidUnit(1, 0));
      EXPECT_GT(world->maps[0]->units[1]->energy, 50.0f);  // the units after it are still updated
    }
  }
}

const CUnit* g_stepper = nullptr;
std::vector<int> g_stepFrames;
void RecordStepFrame(int type, int a, int) {
  if (type == SoundStarted && a == 0) g_stepFrames.push_back(int(g_stepper->animFrame));
}

TEST_F(SoundScenarioTest, WalkingStepsSoundOnFramesThreeAndSix) {
  CUnit* u = Unit(0, 0, 1.0f, 1.0f);
  u->speed = 2.0f;
  u->stepSound = 0;
  ASSERT_TRUE(u->MoveTo(7, 1));
  g_stepper = u;
  g_stepFrames.clear();
  root->eventCallback = RecordStepFrame;
  for (int i = 0; i < 120; ++i) Frame(1.0f / 30);
  root->eventCallback = RecordEvent;
  EXPECT_EQ(u->x, 7.0f);
  ASSERT_GE(g_stepFrames.size(), 8u);
  int threes = 0, sixes = 0;
  for (int f : g_stepFrames) {
    EXPECT_TRUE(f == 3 || f == 6) << f;
    threes += f == 3;
    sixes += f == 6;
  }
  EXPECT_GT(threes, 0);
  EXPECT_GT(sixes, 0);
}

CUnit* g_slowed = nullptr;
void StopOnStep(int type, int a, int) {
  if (type == SoundStarted && a == 0) g_slowed->speed = 0.0f;
}

// A handler of the step sound that sets the speed holds from the same tick on, not from
// the next frame.
TEST_F(SoundScenarioTest, ASpeedSetByAStepSoundsHandlerHoldsAtOnce) {
  CUnit* u = Unit(0, 0, 1.0f, 1.0f);
  u->speed = 1.0f;
  u->stepSound = 0;
  ASSERT_TRUE(u->MoveTo(6, 1));
  u->state = CUnit::Walking;
  u->animFrame = 3.0f;  // the step sound plays in the first tick, before its step
  g_slowed = u;
  root->eventCallback = StopOnStep;
  Frame(0.05f);
  root->eventCallback = RecordEvent;
  EXPECT_EQ(u->x, 1.0f);
  EXPECT_EQ(u->animFrame, 3.0f);
}

}  // namespace
}  // namespace vorn_test
