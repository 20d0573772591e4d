/*
 * Turns WAVE bytes into an AudioClip and back, reading and writing header numbers a byte at a
 * time, low byte first, so the host's byte order does not matter. Decoding walks the chunks in
 * file order, keeps what the format chunk said and ends at the first data chunk. Failures come
 * back as values: a result without a clip, or a non-empty string from saving. Loading and saving
 * add only file access around the in-memory decoder and encoder.
 */
#include "platform/audio/wav_file.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/core/game_files.h"

namespace binrun {

namespace {

// The caller must have checked that four bytes exist at `at`. Each byte is widened before its
// shift, so a top byte of 0x80 or more never lands in the sign bit of an int.
uint32_t readU32(std::span<const uint8_t> b, std::size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

uint16_t readU16(std::span<const uint8_t> b, std::size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}

void writeU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void writeU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// One byte at a time: gcc 12 at -O3 reports a false overflow for inserting a braced list into a
// reserved vector.
void writeTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

// Compares exactly four bytes with no terminator, so a three-letter tag needs its trailing space,
// as in "fmt ".
bool tagIs(std::span<const uint8_t> b, std::size_t at, const char* tag) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

AudioClipResult fail(const std::string& source, const std::string& what) {
    return {std::nullopt, source + ": " + what};
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

AudioClipResult decodeWav(std::span<const uint8_t> bytes, const std::string& sourceName) {
    if (bytes.size() < 12 || !tagIs(bytes, 0, "RIFF") || !tagIs(bytes, 8, "WAVE"))
        return fail(sourceName, "not a RIFF WAVE file");

    bool haveFormat = false;
    uint16_t channels = 0, bits = 0;
    uint32_t rate = 0;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = readU32(bytes, at + 4);
        std::size_t body = at + 8;
        // The loop condition guarantees body <= bytes.size(), so this subtraction cannot wrap,
        // while body + size could where size_t has 32 bits.
        if (size > bytes.size() - body) {
            std::string tag(reinterpret_cast<const char*>(bytes.data() + at), 4);
            return fail(sourceName, "chunk '" + tag + "' runs past the end of the file");
        }
        if (tagIs(bytes, at, "fmt ")) {
            if (size < 16) return fail(sourceName, "format chunk is too short");
            uint16_t format = readU16(bytes, body);
            channels = readU16(bytes, body + 2);
            rate = readU32(bytes, body + 4);
            bits = readU16(bytes, body + 14);
            // Extensible headers carry the real format in the first two bytes of the sub-format GUID.
            if (format == kFormatExtensible && size >= 40) format = readU16(bytes, body + 24);
            // An extensible header shorter than 40 bytes still holds 0xFFFE here and is refused.
            if (format != kFormatPcm || bits != 16)
                return fail(sourceName, "unsupported sample format (format " + std::to_string(format) + ", " +
                                            std::to_string(bits) + " bits): only 16-bit PCM is read");
            if (channels != 1 && channels != 2)
                return fail(sourceName,
                            std::to_string(channels) + " channels: only mono and stereo are read");
            if (rate == 0 || rate > 384000)
                return fail(sourceName, "sample rate " + std::to_string(rate) + " is out of range");
            haveFormat = true;
        } else if (tagIs(bytes, at, "data")) {
            // Without a format chunk, channels is still 0 and the frame count below would divide
            // by zero.
            if (!haveFormat) return fail(sourceName, "data chunk comes before the format chunk");
            std::size_t frameBytes = std::size_t(channels) * 2;
            // Rounds down to whole frames: 10 bytes of stereo give 2 frames, and the last 2 bytes
            // are dropped.
            std::size_t frames = size / frameBytes;
            std::vector<int16_t> pcm(frames * channels);
            for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(readU16(bytes, body + 2 * i));
            std::string name = std::filesystem::path(sourceName).stem().string();
            return {AudioClip::fromPcm16(name, int(rate), channels, pcm), {}};
        }
        at = body + size + (size & 1);  // chunks are padded to an even length
    }
    // Reached once fewer than 8 bytes remain, too few for another chunk header.
    return fail(sourceName, haveFormat ? "no data chunk" : "no format chunk");
}

AudioClipResult loadWav(const std::filesystem::path& path) {
    const FileRead file = GameFiles::read(path.string());
    if (!file.ok()) return fail(path.string(), "cannot be opened");
    const std::vector<uint8_t> bytes(file.bytes.begin(), file.bytes.end());
    return decodeWav(bytes, path.string());
}

std::vector<uint8_t> encodeWav(const AudioClip& clip) {
    std::vector<int16_t> pcm = clip.toPcm16();
    auto dataBytes = uint32_t(pcm.size() * 2);
    auto channels = uint16_t(clip.channels);
    std::vector<uint8_t> out;
    // 44 bytes come before the samples: 12 of RIFF header, 24 of format chunk and 8 of data chunk
    // header.
    out.reserve(44 + dataBytes);
    writeTag(out, "RIFF");
    // Counts only what follows this field, so the 8 bytes of tag and size are left out: three mono
    // samples make 6 data bytes, 42 here and a 50-byte file.
    writeU32(out, 36 + dataBytes);
    writeTag(out, "WAVE");
    writeTag(out, "fmt ");
    writeU32(out, 16);
    writeU16(out, kFormatPcm);
    writeU16(out, channels);
    writeU32(out, uint32_t(clip.sampleRate));
    writeU32(out, uint32_t(clip.sampleRate) * channels * 2);
    writeU16(out, uint16_t(channels * 2));
    writeU16(out, 16);
    writeTag(out, "data");
    writeU32(out, dataBytes);
    // Two bytes a sample keep the data length even, so no padding byte is needed.
    for (int16_t s : pcm) writeU16(out, uint16_t(s));
    return out;
}

std::string saveWav(const AudioClip& clip, const std::filesystem::path& path) {
    std::vector<uint8_t> bytes = encodeWav(clip);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return path.string() + ": cannot be created";
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) return path.string() + ": cannot be written";
    return {};
}

}  // namespace binrun
