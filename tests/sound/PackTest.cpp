// Sounds and music from a pack: the loaders ask the pack manager first.
#include "SoundTesting.h"
#include "fixtures/OggEncoder.h"
#include "fixtures/PackFiles.h"
#include "fixtures/WavWriter.h"
#include "packs/CPackManager.h"

namespace {

std::string LevelWav(int16_t level) {
  vorn_test::WavLayout layout;
  layout.rate = 44100;
  return vorn_test::WavFile(layout, vorn_test::Pcm16(std::vector<int16_t>(500, level)));
}

using SoundFromPack = vorn_test::SoundSystemTest;

TEST_F(SoundFromPack, PackMembersComeBeforeLooseFiles) {
  ASSERT_TRUE(vorn_test::WriteFile("hit.wav", LevelWav(1111)));
  ASSERT_TRUE(vorn_test::WriteFile("step.wav", LevelWav(3333)));
  ASSERT_TRUE(vorn_test::WriteFile(
      "sounds.pak",
      vorn_test::PackBytes({{"hit.wav", LevelWav(2222)},
                            {"tune.ogg", vorn_test::EncodeOgg(vorn_test::SineSamples(440, 44100, 20000, 2, 0.5f), 2, 44100)}})));
  ASSERT_TRUE(root->GetPackManager()->OpenPack(0, "sounds.pak"));

  ASSERT_TRUE(sound->LoadSound(0, Name("Hit.wav")));  // found in the pack whatever its case
  ASSERT_TRUE(sound->LoadSound(1, Name("step.wav")));  // not in the pack: the loose file
  ASSERT_TRUE(sound->LoadMusic(0, Name("tune.ogg")));  // only in the pack
  EXPECT_FALSE(sound->LoadSound(2, Name("TUNE.OGG")));  // in the pack, but not a WAV

  ASSERT_TRUE(sound->PlaySound(0, false));
  EXPECT_EQ(Render(1)[0], 2222);
  ASSERT_TRUE(sound->StopSound(0));
  ASSERT_TRUE(sound->PlaySound(1, false));
  EXPECT_EQ(Render(1)[0], 3333);
  ASSERT_TRUE(sound->StopSound(1));
  EXPECT_EQ(TakeEvents(), (std::vector<vorn_test::Event>{{21, 0, 0}, {21, 1, 0}}));
  ASSERT_TRUE(sound->PlayMusic(0, false));
  PlayFrames(30000);
  EXPECT_EQ(TakeEvents(), (std::vector<vorn_test::Event>{{31, 0, 0}, {32, 0, 0}}));
}

}  // namespace
