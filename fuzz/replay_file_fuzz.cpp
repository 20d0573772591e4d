// Replay files as --replay reads them: any text is a replay or one message, never a crash, and a
// replay read back from its own lines reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/replay_file.h"

using namespace binrun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReplayFile file;
    if (!ReplayFile::parse(text, "fuzz.replay", file).empty()) return 0;
    // What was read writes back to lines that read the same.
    std::string again = ReplayFile::headerJson(file.header).dump() + "\n";
    for (const ReplayStep& s : file.steps) {
        nlohmann::json line = s.dt ? nlohmann::json{{"dt", *s.dt}} : s.event.toJson();
        line["frame"] = s.frame;
        again += line.dump() + "\n";
    }
    ReplayFile reread;
    if (!ReplayFile::parse(again, "again.replay", reread).empty() || reread.steps.size() != file.steps.size())
        std::abort();
    for (size_t i = 0; i < file.steps.size(); ++i)
        if (!(reread.steps[i].event == file.steps[i].event) || reread.steps[i].dt != file.steps[i].dt)
            std::abort();
    return 0;
}
