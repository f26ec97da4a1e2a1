#pragma once
#include <string>

namespace demo_assets {

// Writes the sound effects (WAV) and the music (Ogg Vorbis) into `dir`.
bool WriteSounds(const std::string& dir);
bool WriteMusic(const std::string& dir, double seconds);
// Writes the intro video (MPEG-4 in AVI) into `dir`.
bool WriteIntroVideo(const std::string& dir, double seconds);

}  // namespace demo_assets
