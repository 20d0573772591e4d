#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace binrun {

// RIFF WAVE files with 16-bit PCM samples, mono or stereo (plain or WAVE_FORMAT_EXTENSIBLE headers).
// Reading never throws: anything else (other sample formats, cut-off chunks, not a WAVE at all) comes
// back as an error naming the file and what is wrong with it.

// Decodes a whole file held in memory; `sourceName` names it in errors and becomes the clip's name.
AudioClipResult decodeWav(std::span<const uint8_t> bytes, const std::string& sourceName);

// Reads and decodes a file; the clip is named after the file's stem ("click" for "sounds/click.wav").
AudioClipResult loadWav(const std::filesystem::path& path);

// The clip as a 16-bit PCM WAVE file.
std::vector<uint8_t> encodeWav(const AudioClip& clip);

// Writes encodeWav(clip) to `path`; returns an empty string or the reason it failed.
std::string saveWav(const AudioClip& clip, const std::filesystem::path& path);

}  // namespace binrun
