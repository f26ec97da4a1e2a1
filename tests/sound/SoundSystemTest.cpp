// The sound system and its sound effects, on the test device.
#include <cstring>
#include <filesystem>

#include "SoundTesting.h"
#include "fixtures/OggEncoder.h"
#include "fixtures/WavWriter.h"

using Vorn2DEngine::CRoot;
using Vorn2DEngine::CSoundSystem;
using Vorn2DEngine::platform::ArmFault;
using vorn_test::Event;

namespace {

// A WAV of `frames` frames of a constant level in 16-bit mono at 44,100 Hz.
std::string LevelWav(uint32_t frames, int16_t level = 1000) {
  // The other layout fields keep their defaults. The rate is set to 44,100 so that one source
  // frame is one output frame on the test device, which lets the tests below count a sound's
  // length in rendered frames.
  vorn_test::WavLayout layout;
  layout.rate = 44100;
  return vorn_test::WavFile(layout, vorn_test::Pcm16(std::vector<int16_t>(frames, level)));
}

// Every test here finds "short.wav" ready: 1000 mono frames of level 1000, which last 1000 output
// frames and take 2000 bytes in the buffer. The frame counts and the cursor value in the tests
// rest on that length.
class SoundEffects : public vorn_test::SoundSystemTest {
 protected:
  void SetUp() override {
    SoundSystemTest::SetUp();
    ASSERT_TRUE(vorn_test::WriteFile("short.wav", LevelWav(1000)));
  }
};

TEST_F(SoundEffects, InitAndDeinitLogTheirLines) {
  root->Shutdown();  // Deinit of the sound system, then the log is closed
  const std::vector<std::string> log = vorn_test::ReadLines("sound.log");
  // Each line is searched for by itself, so the test proves that both were written but not their
  // order.
  EXPECT_NE(std::find(log.begin(), log.end(), "DirectSound initialized"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "DirectSound deinitialized"), log.end());
}

TEST_F(SoundEffects, SlotLimitsAndCounts) {
  // Starting at -1 shows that the 0 read below was written by CountSounds.
  int count = -1;
  EXPECT_TRUE(sound->CountSounds(&count));
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(sound->LoadSound(3, Name("short.wav")));
  EXPECT_TRUE(sound->LoadSound(7, Name("short.wav")));
  EXPECT_TRUE(sound->LoadSound(511, Name("short.wav")));
  // -1 and 512 lie just outside the valid slots 0 to 511. Slot 3 is in range but taken: a load
  // never replaces a sound, so the slot has to be deleted first.
  for (int slot : {-1, 512, 3}) EXPECT_FALSE(sound->LoadSound(slot, Name("short.wav"))) << slot;
  EXPECT_TRUE(sound->CountSounds(&count));
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(sound->IsValidSound(7));
  // Slot 0 is in range but empty, and it is refused just like the two numbers out of range. No
  // value of "playing" is read, as each call that takes it must fail.
  for (int slot : {-1, 0, 512}) {
    bool playing;
    EXPECT_FALSE(sound->IsValidSound(slot)) << slot;
    EXPECT_FALSE(sound->PlaySound(slot, false)) << slot;
    EXPECT_FALSE(sound->StopSound(slot)) << slot;
    EXPECT_FALSE(sound->IsSoundPlaying(slot, &playing)) << slot;
    EXPECT_FALSE(sound->DeleteSound(slot)) << slot;
  }
  EXPECT_TRUE(sound->DeleteSound(7));
  EXPECT_FALSE(sound->IsValidSound(7));
  EXPECT_TRUE(sound->CountSounds(&count));
  EXPECT_EQ(count, 2);
  // Loads, refusals and the deletion of a sound that is not playing raise no event.
  EXPECT_TRUE(TakeEvents().empty());
}

// Files as many tools write them: PCM in the extensible format record, odd chunks
// without their pad bytes. Each plays its samples.
TEST_F(SoundEffects, RealWorldWavFilesPlay) {
  auto extensible = [](uint16_t channels, uint16_t bits, uint16_t validBits) {
    return vorn_test::ExtensibleLayout(channels, 44100, bits, validBits, 1);
  };
  vorn_test::WavLayout unpadded;
  unpadded.rate = 44100;
  unpadded.padOddChunks = false;
  // The "junk" chunk holds a single byte, so without a pad byte the chunk after it starts at an
  // odd distance.
  unpadded.before = {{"LIST", "INFO" + vorn_test::RiffChunk("INAM", "abc")}, {"junk", "x"}};
  const struct {
    const char* what;
    vorn_test::WavLayout layout;
    std::string samples;
    // A mono sample is expected on both sides. 8-bit samples are unsigned around 0x80, so 0x90 is
    // heard as (0x90 - 0x80) * 256 = 0x1000. The sample with 12 valid bits is already at the top
    // of its 16 bits and comes out unchanged.
    int16_t left, right;  // heard
  } cases[] = {
      {"extensible 16-bit stereo", extensible(2, 16, 16), vorn_test::Pcm16({1000, -2000}), 1000, -2000},
      {"extensible 16-bit mono, 12 valid bits", extensible(1, 16, 12), vorn_test::Pcm16({0x1230}), 0x1230, 0x1230},
      {"extensible 8-bit mono", extensible(1, 8, 8), vorn_test::Pcm8({0x90}), 0x1000, 0x1000},
      {"odd chunks without pad bytes", unpadded, vorn_test::Pcm16({3000}), 3000, 3000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string samples;
    // Each case gives one frame, repeated here to 200 frames of a steady level. The 100 frames
    // rendered below therefore end well before the sound does.
    for (int i = 0; i < 200; ++i) samples += c.samples;
    ASSERT_TRUE(vorn_test::WriteFile("real.wav", vorn_test::WavFile(c.layout, samples)));
    ASSERT_TRUE(sound->LoadSound(9, Name("real.wav")));
    ASSERT_TRUE(sound->PlaySound(9, false));
    const std::vector<int16_t> heard = Render(100);
    // Output is interleaved stereo: index 100 is the left sample of frame 50 and index 101 its
    // right one.
    EXPECT_EQ(heard[100], c.left);
    EXPECT_EQ(heard[101], c.right);
    // Slot 9 must be free again, or the next case's load would be refused because the slot is
    // taken.
    EXPECT_TRUE(sound->DeleteSound(9));
  }
}

// Half a second at 22,050 Hz after an odd "LIST" chunk written without its pad byte: the
// data's size (0x5622) has a printable low byte and its samples start with silence.
TEST_F(SoundEffects, AWavWhoseOddChunkLacksItsPadLoadsWhateverItsDataLooksLike) {
  vorn_test::WavLayout layout;
  layout.padOddChunks = false;
  // The chunk's data is 8 + 4 + 5 = 17 bytes, an odd size that would normally call for a pad byte.
  layout.before = {{"LIST", "INFOINAM" + vorn_test::Le32(5) + "abcde"}};
  // 11,025 samples of 2 bytes are 22,050 bytes, or 0x5622. Read one byte late, the header of
  // "data" would give the characters a, t, a and 0x22 (a quotation mark) as an id, then 0x56 and
  // three zero bytes, the last from the silent first sample, as a size of 86. That looks like a
  // real chunk, so plausibility alone cannot tell the two readings apart.
  std::vector<int16_t> samples(11025, 2500);
  std::fill(samples.begin(), samples.begin() + 1000, 0);
  ASSERT_TRUE(vorn_test::WriteFile("unpadded.wav", vorn_test::WavFile(layout, vorn_test::Pcm16(samples))));
  ASSERT_TRUE(sound->LoadSound(2, Name("unpadded.wav")));
  ASSERT_TRUE(sound->PlaySound(2, false));
  // At half the device's rate each source frame lasts two output frames: the 1000 silent ones
  // cover output frames 0 to 1999, and the level follows.
  const std::vector<int16_t> heard = Render(3000);
  EXPECT_EQ(heard[0], 0);
  EXPECT_EQ(heard[2 * 2500], 2500);  // source frame 1250
}

TEST_F(SoundEffects, FailedLoadsLeaveTheSlotEmpty) {
  // The ADPCM file carries 512 bytes, two whole blocks of 256, so it is refused for its format and
  // not for missing data.
  vorn_test::WavLayout adpcm;
  adpcm.formatTag = 2;
  adpcm.bits = 4;
  adpcm.blockAlign = 256;
  adpcm.extra = {0xF4, 0x01};
  vorn_test::WavLayout threeChannels;
  threeChannels.channels = 3;
  ASSERT_TRUE(vorn_test::WriteFile("adpcm.wav", vorn_test::WavFile(adpcm, std::string(512, '\0'))));
  ASSERT_TRUE(vorn_test::WriteFile("three.wav", vorn_test::WavFile(threeChannels, std::string(600, '\0'))));
  ASSERT_TRUE(vorn_test::WriteFile("empty.wav", vorn_test::WavFile(vorn_test::WavLayout{}, "")));
  // A FIFO is not waited on, however good what it would give.
  vorn_test::FifoFile fifo("fifo.wav", vorn_test::WavFile(vorn_test::WavLayout{}, std::string(600, '\0')));
  struct Case {
    const char* file;
    const char* fault;
  };
  // Every case uses slot 5, so a failure that left something in the slot would also make the later
  // cases fail for the wrong reason. The cases with a fault use a good file, which leaves the
  // fault as the only cause.
  for (const Case& c : {Case{"missing.wav", nullptr}, Case{"adpcm.wav", nullptr}, Case{"three.wav", nullptr},
                        Case{"empty.wav", nullptr}, Case{"fifo.wav", nullptr}, Case{"short.wav", "SoundBuffer.Create"},
                        Case{"short.wav", "SoundBuffer.Lock"}, Case{"short.wav", "SoundBuffer.Unlock"},
                        Case{"short.wav", "RiffFile.Read"}}) {
    if (c.fault) ArmFault(c.fault, 1);
    EXPECT_FALSE(sound->LoadSound(5, Name(c.file))) << c.file << " " << (c.fault ? c.fault : "");
    EXPECT_FALSE(sound->IsValidSound(5)) << c.file;
    // A fault that its case did not reach must not carry over into the next one.
    Vorn2DEngine::platform::DisarmAllFaults();
  }
  EXPECT_FALSE(sound->LoadSound(5, nullptr));
  EXPECT_FALSE(sound->LoadSound(5, Name(std::string(300, 'a'))));
}

TEST_F(SoundEffects, LoadsTheGamesOwnNameAndLeavesItAsItWas) {
  std::filesystem::create_directories("sfx");
  ASSERT_TRUE(vorn_test::WriteFile("sfx/Hit.wav", LevelWav(100, 1234)));
  // The pointer is kept so that the same characters, with their capital letter and slash, can be
  // compared after the load.
  char* name = Name("sfx/Hit.wav");
  ASSERT_TRUE(sound->LoadSound(0, name));
  EXPECT_STREQ(name, "sfx/Hit.wav");
  ASSERT_TRUE(sound->PlaySound(0, false));
  EXPECT_EQ(Render(1)[0], 1234);  // the file's samples are in the buffer
}

TEST_F(SoundEffects, SoundStartedDuringPlayAndSoundFinishedOnceAtTheEnd) {
  ASSERT_TRUE(sound->LoadSound(4, Name("short.wav")));
  ASSERT_TRUE(sound->PlaySound(4, false));
  // The start of a sound is raised inside PlaySound, before any update, unlike the start of music,
  // which waits for one.
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{21, 4, 0}}));
  bool playing = false;
  EXPECT_TRUE(sound->IsSoundPlaying(4, &playing));
  EXPECT_TRUE(playing);

  // Three steps of 333 frames leave one of the 1000 frames unplayed, so no update may report the
  // end yet. The single frame after it brings the end.
  PlayFrames(999, 333);
  EXPECT_TRUE(TakeEvents().empty());
  PlayFrames(1);
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{22, 4, 0}}));
  EXPECT_TRUE(sound->IsSoundPlaying(4, &playing));
  EXPECT_FALSE(playing);
  PlayFrames(2000);
  EXPECT_TRUE(TakeEvents().empty());

  // Played again after its end it plays whole, with its events again.
  ASSERT_TRUE(sound->PlaySound(4, false));
  // One step of 1200 frames runs past the end: frame 999 is the last with sound and frame 1000 the
  // first silent one.
  const std::vector<int16_t> heard = PlayFrames(1200, 1200);
  EXPECT_EQ(heard[2 * 999], 1000);
  EXPECT_EQ(heard[2 * 1000], 0);
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{21, 4, 0}, {22, 4, 0}}));
}

// A game may delete a sound from its handler of that sound's start.
TEST_F(SoundEffects, AHandlerMayDeleteTheSoundWhoseStartItReceives) {
  ASSERT_TRUE(sound->LoadSound(6, Name("short.wav")));
  // The handler runs while PlaySound is still at work, so the slot is emptied under it. PlaySound
  // must still return true, and no SoundFinished follows for the deleted sound.
  root->eventCallback = [](int type, int a, int) {
    vorn_test::RecordEvent(type, a, 0);
    if (type == 21) Vorn2DEngine::GetRoot()->GetSoundSystem()->DeleteSound(a);
  };
  EXPECT_TRUE(sound->PlaySound(6, false));
  EXPECT_FALSE(sound->IsValidSound(6));
  PlayFrames(2000);
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{21, 6, 0}}));
}

// A game that shuts the engine down from its handler of an event the frame's update
// raises (a sound's end, a music's start) leaves the deleted sound system alone: the
// update goes through no more slots.
class ShutDownFromAnUpdateEvent : public SoundEffects, public ::testing::WithParamInterface<int> {};

TEST_P(ShutDownFromAnUpdateEvent, ReachesNothingDeleted) {
  ASSERT_TRUE(vorn_test::WriteFile(
      "tune.ogg", vorn_test::EncodeOgg(vorn_test::SineSamples(440.0, 44100, 44100, 2, 0.5f), 2, 44100)));
  // Slot 1 is filled too, so that an update which went on after the shutdown would have a further
  // slot to reach.
  for (int slot : {0, 1}) {
    ASSERT_TRUE(sound->LoadSound(slot, Name("short.wav")));
    ASSERT_TRUE(sound->LoadMusic(slot, Name("tune.ogg")));
  }
  // The handler captures nothing, so the event to react to is kept in a static, set anew for each
  // parameter.
  static int on;
  on = GetParam();
  root->eventCallback = [](int type, int a, int b) {
    vorn_test::RecordEvent(type, a, b);
    if (type == on) Vorn2DEngine::GetRoot()->Shutdown();
  };
  ASSERT_TRUE(sound->PlaySound(0, false));
  ASSERT_TRUE(sound->PlayMusic(0, false));
  // Render plays without an update, so the sound's end and the music's start are both still to be
  // raised by the one Update below.
  Render(1000);  // the sound effect has played to its end
  sound->Update();
  // From here on only the root may be asked: the fixture's "sound" points to a deleted object.
  EXPECT_EQ(root->GetSoundSystem(), nullptr);
  // The event that caused the shutdown is the last one recorded, so neither the shutdown nor the
  // rest of the update raised another.
  EXPECT_EQ(TakeEvents().back(), (Event{on, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Events, ShutDownFromAnUpdateEvent,
                         ::testing::Values(Vorn2DEngine::SoundFinished, Vorn2DEngine::MusicStarted),
                         [](const auto& info) {
                           return info.param == Vorn2DEngine::SoundFinished ? "SoundFinished" : "MusicStarted";
                         });

TEST_F(SoundEffects, LoopingSoundKeepsPlayingWithoutFinishing) {
  ASSERT_TRUE(sound->LoadSound(1, Name("short.wav")));
  ASSERT_TRUE(sound->PlaySound(1, true));
  // 10,000 frames are ten passes through the sound, none of which may count as an end.
  PlayFrames(10000, 700);
  bool playing = false;
  EXPECT_TRUE(sound->IsSoundPlaying(1, &playing));
  EXPECT_TRUE(playing);
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{21, 1, 0}}));
  // Playing it again while it plays raises SoundStarted again.
  ASSERT_TRUE(sound->PlaySound(1, true));
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{21, 1, 0}}));
}

TEST_F(SoundEffects, StopRaisesNothingAndPlayResumesWhereItStopped) {
  ASSERT_TRUE(sound->LoadSound(2, Name("short.wav")));
  ASSERT_TRUE(sound->PlaySound(2, false));
  PlayFrames(600);
  TakeEvents();
  ASSERT_TRUE(sound->StopSound(2));
  // Far more than the 400 frames left, so a sound that was still running would have finished here.
  PlayFrames(3000);
  EXPECT_TRUE(TakeEvents().empty());
  uint32_t cursor = 0;
  ASSERT_TRUE(sound->sounds[2]->buffer->GetPosition(&cursor));
  // The position is in bytes: 600 frames of 2 bytes each. It has not moved during the pause.
  EXPECT_EQ(cursor, 1200u);

  ASSERT_TRUE(sound->PlaySound(2, false));
  PlayFrames(399);
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{21, 2, 0}}));
  PlayFrames(1);
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{22, 2, 0}}));  // the 400 frames that were left
}

TEST_F(SoundEffects, APlatformThatRefusesToPlayStillGivesTrue) {
  ASSERT_TRUE(sound->LoadSound(2, Name("short.wav")));
  // PlaySound reports only whether the slot holds a sound. The refusal shows in the missing
  // SoundStarted alone.
  ArmFault("SoundBuffer.Play", 1);
  EXPECT_TRUE(sound->PlaySound(2, false));
  EXPECT_TRUE(TakeEvents().empty());
  ArmFault("SoundBuffer.GetStatus");
  bool playing = true;
  EXPECT_TRUE(sound->IsSoundPlaying(2, &playing));
  EXPECT_FALSE(playing);  // a failed status read counts as not playing
}

TEST_F(SoundEffects, DeinitAndDeleteStopPlayingSoundsWithoutEvents) {
  // Slot 0 goes through DeleteSound while playing; the looping slot 9 and slot 300 are left for
  // Deinit to stop.
  for (int slot : {0, 9, 300}) {
    ASSERT_TRUE(sound->LoadSound(slot, Name("short.wav")));
    ASSERT_TRUE(sound->PlaySound(slot, slot == 9));
  }
  TakeEvents();
  ASSERT_TRUE(sound->DeleteSound(0));
  ASSERT_TRUE(sound->Deinit());
  EXPECT_TRUE(TakeEvents().empty());
  for (auto* s : sound->sounds) EXPECT_EQ(s, nullptr);
  EXPECT_EQ(sound->directSound, nullptr);
  // With no device and no sounds left, an update still succeeds, so the frame loop can go on.
  EXPECT_TRUE(sound->Update());
}

// Init failures: each logs its line and leaves a sound system on which every operation
// returns false and nothing is touched, while the frame loop goes on.
class FailedInit : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

// The parameter pairs the fault to arm with the line the log must then hold. The test builds and
// deletes its own root, because the fault has to be armed before Init.
TEST_P(FailedInit, LogsAndRefusesEverything) {
  Vorn2DEngine::platform::AudioDevice::UseTestDevice(44100);
  ArmFault(GetParam().first);
  CRoot* root = Vorn2DEngine::CreateRoot();
  ASSERT_TRUE(root->Init("fail.log", 320, 240, 32));
  // With the faults gone, the refusals below can come only from the state that the failed Init
  // left.
  Vorn2DEngine::platform::DisarmAllFaults();
  CSoundSystem* s = root->GetSoundSystem();
  ASSERT_TRUE(vorn_test::WriteFile("a.wav", LevelWav(100)));
  char file[260] = "a.wav";
  int count = -1;
  bool playing = true;
  EXPECT_EQ(s->directSound, nullptr);
  EXPECT_FALSE(s->LoadSound(0, file));
  EXPECT_FALSE(s->LoadMusic(0, file));
  EXPECT_FALSE(s->PlaySound(0, false));
  EXPECT_FALSE(s->StopSound(0));
  EXPECT_FALSE(s->DeleteSound(0));
  EXPECT_FALSE(s->IsSoundPlaying(0, &playing));
  EXPECT_FALSE(s->PlayMusic(0, false));
  EXPECT_FALSE(s->StopMusic(0));
  EXPECT_FALSE(s->DeleteMusic(0));
  EXPECT_FALSE(s->IsMusicPlaying(0, &playing));
  EXPECT_FALSE(s->IsValidSound(0));
  EXPECT_FALSE(s->IsValidMusic(0));
  EXPECT_FALSE(s->CountSounds(&count));
  // CountSounds returns false but still writes 0 over the -1.
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(s->CountMusic(&count));
  EXPECT_TRUE(s->Update());
  root->Shutdown();
  delete root;
  Vorn2DEngine::platform::AudioDevice::UseRealDevice();
  const std::vector<std::string> log = vorn_test::ReadLines("fail.log");
  EXPECT_NE(std::find(log.begin(), log.end(), GetParam().second), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "DirectSound initialized"), log.end());
}

INSTANTIATE_TEST_SUITE_P(Steps, FailedInit,
                         ::testing::Values(std::make_pair("AudioDevice.Create", "Failed to create DirectSound object"),
                                           std::make_pair("AudioDevice.Open",
                                                          "Failed to set DirectSound cooperative level")),
                         [](const auto& info) { return vorn_test::TestNameOf(info.param.first); });

TEST_F(SoundEffects, AFailedReleaseIsLogged) {
  ArmFault("AudioDevice.Release");
  root->Shutdown();
  const std::vector<std::string> log = vorn_test::ReadLines("sound.log");
  const auto failed = std::find(log.begin(), log.end(), "Failed to release DirectSound object");
  ASSERT_NE(failed, log.end());
  // The line after the failure is read next, so it must exist. It shows that a failed release does
  // not keep Deinit from going on to its end.
  ASSERT_NE(failed + 1, log.end());
  EXPECT_EQ(failed[1], "DirectSound deinitialized");
}

}  // namespace
