// Writes 44.1 kHz float sample buffers (-1..1) as MP3 (LAME) or Ogg Vorbis (libvorbis).
#pragma once

#include <string>
#include <vector>

namespace assetgen {

constexpr int SAMPLE_RATE = 44100;

// Mono; throws std::runtime_error naming the file on failure.
void writeMp3(const std::string& path, const std::vector<float>& mono);
// Stereo, interleaved left/right.
void writeOgg(const std::string& path, const std::vector<float>& interleaved, float quality);

}  // namespace assetgen
