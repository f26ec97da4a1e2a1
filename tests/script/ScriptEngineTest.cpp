// Scripts driving the real subsystems of an initialised engine: the Lua functions reach
// the graphic and sound systems with the arguments they read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Vorn2DEngine.h"
#include "fixtures/Bitmaps.h"
#include "fixtures/OggEncoder.h"
#include "fixtures/WavWriter.h"
#include "graphics/CTexture.h"
#include "mixer/AudioDevice.h"
#include "support/Support.h"

using namespace Vorn2DEngine;

namespace {

// Each test gets its own initialised root: a script goes in through Run, and its effect is read
// back from the subsystems, the recorded events or rendered audio.
class ScriptsInTheEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    vorn_test::RecordedEvents().clear();
    // Chosen before Init, so that the sound system starts on the test device and not on real
    // hardware.
    platform::AudioDevice::UseTestDevice(22050);
    root = CreateRoot();
    ASSERT_TRUE(root->Init("engine.log", 320, 240, 32));
    root->eventCallback = vorn_test::RecordEvent;
    // Render calls through this pointer, so a missing one must end the test here.
    ASSERT_NE(root->soundSystem->directSound, nullptr);
  }
  void TearDown() override {
    root->Shutdown();
    delete root;
    // The device choice is static and outlives the root; it is put back for tests that follow.
    platform::AudioDevice::UseRealDevice();
  }
  void Run(const std::string& script) {
    root->GetLUA()->DoString(script.c_str());
    ASSERT_STREQ(root->GetConsole()->lines[7].text, "") << "the script failed";
  }
  bool SoundPlaying(int slot) {
    bool playing = false;
    EXPECT_TRUE(root->GetSoundSystem()->IsSoundPlaying(slot, &playing));
    return playing;
  }
  void Render(size_t frames) {
    // Two 16-bit samples per frame, left and right interleaved.
    std::vector<int16_t> out(2 * frames);
    root->soundSystem->directSound->Render(out.data(), frames);
  }
  CRoot* root = nullptr;
};

}  // namespace

TEST_F(ScriptsInTheEngine, LoadTextureTruncatesItsSizeAndLoadsTheBitmap) {
  ASSERT_TRUE(vorn_test::WriteBmp("sprite.bmp", vorn_test::MakePicture(16, 16, [](int, int) { return 0x00FF0000u; })));
  Run("CGraphicSystem.LoadTexture(2, 'sprite.bmp', 64.9, 32)");
  CGraphicSystem* gfx = root->GetGraphicSystem();
  ASSERT_TRUE(gfx->IsTextureValid(2));
  // The size is the one the script asked for, 64.9 cut to 64, and not the bitmap's own 16 by 16.
  EXPECT_EQ(gfx->textures[2]->width, 64);
  EXPECT_EQ(gfx->textures[2]->height, 32);
  // A string where the slot's number should be loads nothing.
  Run("CGraphicSystem.LoadTexture('3', 'sprite.bmp', 16, 16)");
  EXPECT_FALSE(gfx->IsTextureValid(3));
}

TEST_F(ScriptsInTheEngine, SoundsLoadPlayLoopAndStopFromScripts) {
  ASSERT_TRUE(vorn_test::WriteFile(
      "beep.wav", vorn_test::WavFile({}, vorn_test::SineTone(440.0, 22050, 2205, 1, 16, 0.5))));
  Run("CSoundSystem.LoadSound(1, 'beep.wav')");
  ASSERT_TRUE(root->GetSoundSystem()->IsValidSound(1));

  // The call is ignored silently: Run also checks that no error line appeared, and neither
  // playback nor a start event follows.
  Run("CSoundSystem.PlaySound(1, 1)");  // a number where the loop flag belongs
  EXPECT_FALSE(SoundPlaying(1));
  EXPECT_TRUE(vorn_test::RecordedEvents().empty());

  Run("CSoundSystem.PlaySound(1, true)");
  EXPECT_EQ(vorn_test::RecordedEvents(), (std::vector<vorn_test::Event>{{SoundStarted, 1, 0}}));
  Render(3 * 2205);  // three times the sound's length: it loops
  EXPECT_TRUE(SoundPlaying(1));

  Run("CSoundSystem.StopSound(1)");
  EXPECT_FALSE(SoundPlaying(1));
  // Update gets a chance to raise an end event; the count stays at 1, the start event from
  // PlaySound.
  root->GetSoundSystem()->Update();
  EXPECT_EQ(vorn_test::RecordedEvents().size(), 1u);  // stopping raises nothing
}

TEST_F(ScriptsInTheEngine, MusicLoadsPlaysAndStopsFromScripts) {
  ASSERT_TRUE(vorn_test::WriteFile(
      "tune.ogg", vorn_test::EncodeOgg(vorn_test::SineSamples(330.0, 22050, 22050, 2, 0.3f), 2, 22050)));
  Run("CSoundSystem.LoadMusic(4, 'tune.ogg')");
  CSoundSystem* sound = root->GetSoundSystem();
  ASSERT_TRUE(sound->IsValidMusic(4));
  bool playing = true;
  Run("CSoundSystem.PlayMusic(4, false)");
  ASSERT_TRUE(sound->IsMusicPlaying(4, &playing));
  EXPECT_TRUE(playing);
  Run("CSoundSystem.StopMusic(4)");
  // playing is still true from the check above, so false can only come from this query.
  ASSERT_TRUE(sound->IsMusicPlaying(4, &playing));
  EXPECT_FALSE(playing);
}
