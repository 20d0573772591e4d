/*
 * Builds small clips in memory, encodes them as WAV bytes and checks what decoding gives back,
 * both directly and through a temporary file. The failure cases start from one valid encoding and
 * damage a single part of it, so they depend on the encoder writing a 44-byte header with its
 * fields at fixed offsets. Decoding reports failure through the result's error text, which has to
 * name the file as well as the cause.
 */
#include "platform/audio/wav_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace binrun {
namespace {

AudioClip ramp(int channels) {
    AudioClip clip{"ramp", 22050, channels, {}};
    // Values climb from -1.0 at i = 0 to 0.99 at i = 199, then wrap. Samples are interleaved, so
    // the clip has 300 frames for any channel count, and stereo neighbours differ, which exposes
    // swapped channels.
    for (int i = 0; i < 300 * channels; ++i) clip.samples.push_back(float(i % 200 - 100) / 100.0f);
    return clip;
}

TEST(WavFile, RoundTripKeepsRateChannelsAndSamples) {
    for (int channels : {1, 2}) {
        AudioClip clip = ramp(channels);
        AudioClipResult back = decodeWav(encodeWav(clip), "sounds/ramp.wav");
        ASSERT_TRUE(back.ok()) << back.error;
        EXPECT_EQ(back.clip->name, "ramp");
        EXPECT_EQ(back.clip->sampleRate, 22050);
        EXPECT_EQ(back.clip->channels, channels);
        // Compared as PCM because 16-bit storage rounds the floats: 0.01 does not come back
        // exactly.
        EXPECT_EQ(back.clip->toPcm16(), clip.toPcm16());
    }
}

TEST(WavFile, SavesAndLoadsThroughAFile) {
    auto path = std::filesystem::temp_directory_path() / "binrun_wav_roundtrip.wav";
    AudioClip clip = ramp(1);
    ASSERT_EQ(saveWav(clip, path), "");
    AudioClipResult back = loadWav(path);
    // Removed before the assertion, which would otherwise leave the file behind when loading
    // fails.
    std::filesystem::remove(path);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.clip->frameCount(), clip.frameCount());
}

// The header OpenAL Soft's file output writes: WAVE_FORMAT_EXTENSIBLE with a PCM sub-format.
TEST(WavFile, ReadsExtensibleHeaders) {
    std::vector<uint8_t> plain = encodeWav(ramp(2));
    std::vector<uint8_t> bytes(plain.begin(), plain.begin() + 12);
    const uint8_t fmt[] = {'f',  'm',  't',  ' ', 40,   0,    0, 0,    0xFE, 0xFF, 2,    0,
                           0x22, 0x56, 0,    0,   0x88, 0x58, 1, 0,    4,    0,    16,   0,
                           22,   0,    16,   0,   3,    0,    0, 0,    1,    0,    0,    0,
                           0,    0,    0x10, 0,   0x80, 0,    0, 0xAA, 0,    0x38, 0x9B, 0x71};
    bytes.insert(bytes.end(), std::begin(fmt), std::end(fmt));
    // Bytes 12 to 35 held the plain format chunk; the data chunk starts at 36 and follows the
    // longer one unchanged.
    bytes.insert(bytes.end(), plain.begin() + 36, plain.end());
    AudioClipResult back = decodeWav(bytes, "out.wav");
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.clip->channels, 2);
    EXPECT_EQ(back.clip->frameCount(), 300u);
}

TEST(WavFile, BadFilesGiveAClearError) {
    std::vector<uint8_t> good = encodeWav(ramp(1));
    // Works on a copy, so cases stay independent. Nothing checks bounds: the offset plus the patch
    // must fit inside the encoding.
    auto patched = [&](std::size_t at, std::vector<uint8_t> with) {
        std::vector<uint8_t> b = good;
        std::memcpy(b.data() + at, with.data(), with.size());
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // The text case is exactly 12 bytes, so its content is rejected rather than its length. The
    // cut at 100 leaves 56 of 600 sample bytes, while the cut at 36 ends right after the format
    // chunk. Renaming that chunk makes it an unknown one, so data is met first.
    const Case cases[] = {
        {"empty", {}, "not a RIFF WAVE file"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a RIFF WAVE file"},
        {"cut off", std::vector<uint8_t>(good.begin(), good.begin() + 100), "chunk 'data' runs past the end"},
        {"8-bit", patched(34, {8, 0}), "only 16-bit PCM"},
        {"float", patched(20, {3, 0}), "only 16-bit PCM"},
        {"3 channels", patched(22, {3, 0}), "3 channels"},
        {"rate 0", patched(24, {0, 0, 0, 0}), "sample rate 0"},
        {"no data", std::vector<uint8_t>(good.begin(), good.begin() + 36), "no data chunk"},
        {"no fmt", patched(12, {'j', 'u', 'n', 'k'}), "data chunk comes before the format chunk"},
    };
    for (const Case& c : cases) {
        AudioClipResult r = decodeWav(c.bytes, "bad.wav");
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_NE(r.error.find("bad.wav: "), std::string::npos) << c.what << ": " << r.error;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
    }
    AudioClipResult missing = loadWav("/nonexistent/click.wav");
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.error, "/nonexistent/click.wav: cannot be opened");
}

}  // namespace
}  // namespace binrun
