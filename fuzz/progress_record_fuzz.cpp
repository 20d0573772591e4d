// The progress record as found on disk: any bytes in progress.db are a record or a message, the file is
// left as it is unless it is a record, and the game reads and writes progress either way.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/store/progress_store.h"

using namespace binrun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("binrun_fuzz_record_" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    const std::filesystem::path file = dir / "progress.db";
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((file.string() + suffix).c_str());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        ProgressStore store = ProgressStore::open(file.string());
        const int cash = store.get("CASH");
        store.set("CASH", cash == 2147483647 ? 0 : cash + 1);
        (void)store.has("GUNS0");
        (void)store.notSaved("CASH");
    }
    return 0;
}
