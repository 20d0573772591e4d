#pragma once
// OpenAL Soft's "wave" driver writes what it mixes into a file as real time passes, and what it has
// not written when the device closes is lost. On a busy machine its mixer runs late, so a test that
// plays a fixed number of frames may close the device before the sound it listens for is written:
// play on until the file holds enough after the sound started.
//
//   playUntilWritten(out, 0.5, 30, 1.0 / 60.0, [&] { app.frame(1.0 / 60.0); });

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>

namespace binrun::test {

// Calls `frame` and sleeps `frameSeconds` of real time, at least `minFrames` times and until the
// wave file at `file` (44.1 kHz, 16-bit stereo) has grown by `seconds` of sound since the call, or
// 10 s have passed.
inline void playUntilWritten(const std::filesystem::path& file, double seconds, int minFrames,
                             double frameSeconds, const std::function<void()>& frame) {
    const auto written = [&] {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        return error ? std::uintmax_t{0} : size;
    };
    const std::uintmax_t wanted =
        written() + static_cast<std::uintmax_t>(seconds * 44100) * 2 * sizeof(int16_t);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0; i < minFrames || (written() < wanted && std::chrono::steady_clock::now() < giveUp); ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::duration<double>(frameSeconds));
    }
}

}  // namespace binrun::test
