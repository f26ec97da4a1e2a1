// A documented game of sound and video: the sound system with its sound buffers and
// music streams, the video system with its streams. Events the engine raises reach
// the game's event callback; flags the game writes are read by the engine's updates.
#include "../fixtures/OggEncoder.h"
#include "../fixtures/VideoWriter.h"
#include "../fixtures/WavWriter.h"
#include "DocumentedGame.h"

using namespace Vorn2DEngine;

namespace {

// Takes one sound through loading, playing, stopping and deletion in slot 511. The slot is empty
// again at the end, but BEEP.WAV stays on disk, and main loads it once more.
void Sounds(documented::Game& g, CSoundSystem* ss) {
  const std::string wav = vorn_test::WavFile(vorn_test::WavLayout{}, vorn_test::SineTone(440, 22050, 11025, 1, 16, 0.5));
  if (!g.Expect(documented::WriteFile("BEEP.WAV", wav), "writing BEEP.WAV")) return;
  char name[260] = "BEEP.WAV";
  g.Expect(ss->LoadSound(511, name), "CSoundSystem::LoadSound(511)");
  int count = -1;
  g.Expect(ss->CountSounds(&count) && count == 1, "CSoundSystem::CountSounds");
  // Sounds and music have separate tables: 511 is taken as a sound while the same number is still
  // free as music.
  g.Expect(ss->IsValidSound(511) && !ss->IsValidSound(510) && !ss->IsValidMusic(511), "CSoundSystem::IsValidSound");
  CSoundBuffer* sb = ss->sounds[511];
  if (!g.Expect(sb != nullptr, "CSoundSystem::sounds[511] after LoadSound")) return;
  g.ExpectInt(sb->slot, 511, "CSoundBuffer::slot");
  g.ExpectInt(sb->playing, 0, "CSoundBuffer::playing after LoadSound");
  g.Expect(sb->buffer != nullptr, "CSoundBuffer::buffer after LoadSound");

  // The result is dropped on purpose. Events raised by loading are taken away here, so the next
  // check looks at what Play raised.
  g.TakeEvents();
  g.Expect(sb->Play(false), "CSoundBuffer::Play");
  // The numbers are the event type and the slot: 21 is a started sound, and 22 further down a
  // finished one.
  g.Expect(g.Saw(g.TakeEvents(), 21, 511), "CSoundBuffer::Play raises SoundStarted");
  g.ExpectInt(sb->playing, 1, "CSoundBuffer::playing after Play");
  bool playing = false;
  g.Expect(ss->IsSoundPlaying(511, &playing) && playing, "CSoundSystem::IsSoundPlaying after Play");
  g.Expect(sb->Stop(), "CSoundBuffer::Stop");
  g.ExpectInt(sb->playing, 0, "CSoundBuffer::playing after Stop");
  g.Expect(ss->IsSoundPlaying(511, &playing) && !playing, "CSoundSystem::IsSoundPlaying after Stop");

  // A playing flag the game sets on a stopped sound is what the status update reads.
  sb->playing = 1;
  // The buffer is stopped while the flag says 1. The update reads this mismatch as a sound that
  // ran out: it raises event 22 for the slot and sets the flag back to 0.
  g.Expect(sb->UpdateStatus(), "CSoundBuffer::UpdateStatus");
  g.Expect(g.Saw(g.TakeEvents(), 22, 511), "CSoundBuffer::playing as UpdateStatus reads it (SoundFinished)");
  g.ExpectInt(sb->playing, 0, "CSoundBuffer::playing after UpdateStatus");
  // The previous update cleared the flag, so it has to be set again before the system's own Update
  // can find a finished sound.
  sb->playing = 1;
  g.Expect(ss->Update(), "CSoundSystem::Update");
  g.Expect(g.Saw(g.TakeEvents(), 22, 511), "CSoundSystem::Update reaches the sound's UpdateStatus");

  g.Expect(ss->PlaySound(511, true), "CSoundSystem::PlaySound");
  g.Expect(g.Saw(g.TakeEvents(), 21, 511), "CSoundSystem::PlaySound raises SoundStarted");
  // The flag is read through the pointer taken from the table, which shows that the system acts on
  // that same object.
  g.Expect(ss->StopSound(511) && sb->playing == 0, "CSoundSystem::StopSound");
  // Deleting empties the slot and a second delete is refused. The local pointer is not to be used
  // from here on.
  g.Expect(ss->DeleteSound(511) && ss->sounds[511] == nullptr && !ss->DeleteSound(511), "CSoundSystem::DeleteSound");
}

// Follows the same path as Sounds, with one difference: a stream's playing flag and its events
// come from its Update, so an Update has to follow each start before either can be checked.
void Music(documented::Game& g, CSoundSystem* ss) {
  // Two channels at a rate of 22050 are encoded here, and the stream information further down must
  // report the same two numbers.
  const std::string ogg = vorn_test::EncodeOgg(vorn_test::SineSamples(440, 22050, 22050, 2, 0.3f), 2, 22050);
  if (!g.Expect(documented::WriteFile("TUNE.OGG", ogg), "writing TUNE.OGG")) return;
  char name[260] = "TUNE.OGG";
  g.Expect(ss->LoadMusic(511, name), "CSoundSystem::LoadMusic(511)");
  int count = -1;
  g.Expect(ss->CountMusic(&count) && count == 1, "CSoundSystem::CountMusic");
  g.Expect(ss->IsValidMusic(511) && !ss->IsValidMusic(510), "CSoundSystem::IsValidMusic");
  CMusicStream* ms = ss->music[511];
  if (!g.Expect(ms != nullptr, "CSoundSystem::music[511] after LoadMusic")) return;
  g.ExpectInt(ms->slot, 511, "CMusicStream::slot");
  g.ExpectInt(ms->playing, 0, "CMusicStream::playing after LoadMusic");
  // The Vorbis decoder keeps its data source while a file is open, so a non-null value means that
  // the stream is still attached to TUNE.OGG.
  g.Expect(ms->decoder.datasource != nullptr, "CMusicStream::decoder holds the open file");
  if (g.Expect(ms->streamInfo != nullptr, "CMusicStream::streamInfo after LoadMusic")) {
    // The pointer leads into the decoder and is no separate copy, so it is good only as long as
    // the decoder stays open and must not be freed on its own.
    g.Expect(ms->streamInfo == ms->decoder.vi, "CMusicStream::streamInfo is the decoder's own information record");
    g.ExpectInt(ms->streamInfo->channels, 2, "CMusicStream::streamInfo channels");
    g.ExpectInt(ms->streamInfo->rate, 22050, "CMusicStream::streamInfo rate");
  }
  g.Expect(ms->buffer != nullptr, "CMusicStream::buffer after LoadMusic");
  g.ExpectInt(ms->lastHalf, 0, "CMusicStream::lastHalf after LoadMusic");

  // Play starts the buffer; the stream counts as playing once its update has seen it.
  g.Expect(ms->Play(false), "CMusicStream::Play");
  g.Expect(ms->Update(), "CMusicStream::Update while playing");
  g.ExpectInt(ms->playing, 1, "CMusicStream::playing after Play and Update");
  // Takes away the events of the start, so they cannot mix with those that the flag changes below
  // produce.
  g.TakeEvents();
  bool playing = false;
  g.Expect(ss->IsMusicPlaying(511, &playing) && playing, "CSoundSystem::IsMusicPlaying after Play");
  g.Expect(ms->Stop() && ms->playing == 0, "CMusicStream::Stop");
  g.Expect(ss->IsMusicPlaying(511, &playing) && !playing, "CSoundSystem::IsMusicPlaying after Stop");

  // The game's flags drive the stream's update: a playing flag on a stopped stream ends
  // it, and a half switch with the end reached marks the stop pending.
  ms->playing = 1;
  // As with the sound, a flag of 1 on a stopped buffer is read as the end of the music: event 32
  // is raised and the flag is cleared.
  g.Expect(ms->Update(), "CMusicStream::Update");
  g.Expect(g.Saw(g.TakeEvents(), 32, 511), "CMusicStream::playing as Update reads it (MusicFinished)");
  g.ExpectInt(ms->playing, 0, "CMusicStream::playing after Update");
  ms->lastHalf = 1;
  ms->endReached = true;
  // Cleared first, so that a value of true afterwards must come from Update.
  ms->stopPending = false;
  // The stopped buffer is in half 0 while lastHalf says 1, which looks to Update like a move from
  // one half to the other. It stores the new half, 0, and because the end of the data was reached
  // it sets stopPending instead of carrying on.
  g.Expect(ms->Update(), "CMusicStream::Update at a half switch");
  g.ExpectInt(ms->lastHalf, 0, "CMusicStream::lastHalf after a half switch");
  g.Expect(ms->stopPending, "CMusicStream::endReached as Update reads it, stopPending as it writes it");

  g.Expect(ss->PlayMusic(511, false), "CSoundSystem::PlayMusic");
  // Clearing the flag guarantees that the next update meets a running buffer that is not yet
  // counted as playing, the condition under which it raises event 31.
  ms->playing = 0;
  g.Expect(ss->Update(), "CSoundSystem::Update with music");
  g.Expect(g.Saw(g.TakeEvents(), 31, 511), "CSoundSystem::Update reaches the stream's Update (MusicStarted)");
  g.Expect(ss->StopMusic(511) && ms->playing == 0, "CSoundSystem::StopMusic");
  g.Expect(ss->DeleteMusic(511) && ss->music[511] == nullptr && !ss->DeleteMusic(511), "CSoundSystem::DeleteMusic");
}

// Needs the graphic system as well, because a video frame reaches the screen through DrawVideo.
// Slot 511 is left loaded and stopped at the end.
void Videos(documented::Game& g, CVideoSystem* vs, CGraphicSystem* gs) {
  if (!g.Expect(vorn_test::WriteVideo("clip.mkv", vorn_test::VideoClip{}), "writing clip.mkv")) return;
  // The pair runs before anything is loaded. No second Init follows, so LoadVideo has to work on a
  // system that was just taken down.
  g.Expect(vs->Init() && vs->Deinit(), "CVideoSystem::Init/Deinit");
  g.Expect(vs->LoadVideo(511, "clip.mkv"), "CVideoSystem::LoadVideo(511)");
  int count = -1;
  g.Expect(vs->GetVideoCount(&count) && count == 1, "CVideoSystem::GetVideoCount");
  g.Expect(vs->IsVideoValid(511) && !vs->IsVideoValid(510) && !vs->IsVideoValid(512), "CVideoSystem::IsVideoValid");
  g.Expect(vs->VideoReserved(7) && vs->VideoReserved2(7, 8), "CVideoSystem::VideoReserved/VideoReserved2");
  CVideoStream* st = vs->videos[511];
  if (!g.Expect(st != nullptr, "CVideoSystem::videos[511] after LoadVideo")) return;
  g.ExpectInt(st->playing, 0, "CVideoStream::playing after LoadVideo");
  g.Expect(st->surface != nullptr, "CVideoStream::surface after LoadVideo");
  g.Expect(st->multiMediaStream && st->videoStream && st->directDrawStream, "CVideoStream stream members after LoadVideo");
  g.Expect(st->sample != nullptr, "CVideoStream::sample after LoadVideo");

  g.TakeEvents();
  g.Expect(st->Play(), "CVideoStream::Play");
  g.Expect(g.Saw(g.TakeEvents(), 41, 511), "CVideoStream::Play raises VideoStarted");
  g.ExpectInt(st->playing, 1, "CVideoStream::playing after Play");
  // Rectangle and target are the same in both calls, so the empty slot 510 is the reason for the
  // refusal. Target -1 is the back buffer.
  g.Expect(gs->DrawVideo(511, 0, 0, 32, 24, -1) && !gs->DrawVideo(510, 0, 0, 32, 24, -1), "CGraphicSystem::DrawVideo");
  g.Expect(st->Stop(), "CVideoStream::Stop");
  g.ExpectInt(st->playing, 0, "CVideoStream::playing after Stop");
  // A playing flag the game sets on a stopped stream is what the update reads.
  st->playing = 1;
  g.Expect(st->Update(), "CVideoStream::Update");
  // The update finds the flag at 1 on a stopped stream, raises event 42 for the slot and clears
  // the flag.
  g.Expect(g.Saw(g.TakeEvents(), 42, 511), "CVideoStream::playing as Update reads it (VideoStopped)");
  g.ExpectInt(st->playing, 0, "CVideoStream::playing after Update");

  // The flag is 1 straight after PlayVideo, without an update in between, unlike the music stream.
  g.Expect(vs->PlayVideo(511) && st->playing == 1, "CVideoSystem::PlayVideo");
  g.Expect(g.Saw(g.TakeEvents(), 41, 511), "CVideoSystem::PlayVideo raises VideoStarted");
  g.Expect(vs->UpdateVideos(), "CVideoSystem::UpdateVideos");
  g.Expect(vs->StopVideo(511) && st->playing == 0 && !vs->StopVideo(510), "CVideoSystem::StopVideo");
}

}  // namespace

int main(int argc, char** argv) {
  documented::Game g("documented_media", argc, argv);
  if (!g.Ready()) return g.Finish();
  CSoundSystem* ss = g.root->GetSoundSystem();
  CVideoSystem* vs = g.root->GetVideoSystem();
  g.Expect(ss == g.root->soundSystem && ss, "CRoot::GetSoundSystem");
  g.Expect(vs == g.root->videoSystem && vs, "CRoot::GetVideoSystem");
  g.Expect(ss->directSound != nullptr, "CSoundSystem::directSound after Init");

  // Sounds has to run before the load at the end of main, because it writes BEEP.WAV.
  Sounds(g, ss);
  Music(g, ss);
  Videos(g, vs, g.root->graphicSystem);

  // Deinit empties both tables and releases the device; Init takes it again.
  char name[260] = "BEEP.WAV";
  // Sounds and Music empty their slots themselves, so one sound is loaded here to give Deinit
  // something to remove.
  g.Expect(ss->LoadSound(3, name), "CSoundSystem::LoadSound(3)");
  g.Expect(ss->Deinit() && ss->sounds[3] == nullptr, "CSoundSystem::Deinit");
  // The window is passed in again, and the device pointer must be set anew after Deinit.
  g.Expect(ss->Init(g.root->window) && ss->directSound, "CSoundSystem::Init");
  return g.Finish();
}
