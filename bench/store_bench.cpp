/*
 * Times single-key writes and reads against a progress record kept in a file on disk. Each
 * benchmark builds its own record, reports an error if the store is not persistent, and then
 * repeats one call on it.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/store/progress_store.h"

namespace {

// A fresh record in /tmp, removed again when the benchmark ends.
class BenchRecord {
  public:
    // The process id keeps two runs at once out of each other's folder.
    BenchRecord() : folder_("/tmp/binrun_store_bench_" + std::to_string(::getpid())) {
        std::filesystem::remove_all(folder_);
        store_ = binrun::ProgressStore::open((folder_ / "progress.db").string());
    }
    ~BenchRecord() {
        // Members are destroyed after this body, so without the explicit close the folder would go
        // while the store was still open.
        store_.close();
        std::filesystem::remove_all(folder_);
    }
    binrun::ProgressStore& store() { return store_; }

  private:
    std::filesystem::path folder_;
    binrun::ProgressStore store_ = binrun::ProgressStore::inMemory();
};

// One committed write: what a cash payout costs the frame it happens in.
void BM_StoreWrite(benchmark::State& state) {
    BenchRecord record;
    if (!record.store().persistent()) state.SkipWithError(record.store().problem().c_str());
    int value = 0;
    // Counting up gives each write a new value.
    for (auto _ : state) record.store().set("CASH", ++value);
}
BENCHMARK(BM_StoreWrite)->Unit(benchmark::kMicrosecond);

void BM_StoreRead(benchmark::State& state) {
    BenchRecord record;
    if (!record.store().persistent()) state.SkipWithError(record.store().problem().c_str());
    for (int i = 0; i < 40; ++i) record.store().set("GUNS" + std::to_string(i), i);
    record.store().set("CASH", 450);
    for (auto _ : state) benchmark::DoNotOptimize(record.store().get("CASH"));
}
BENCHMARK(BM_StoreRead)->Unit(benchmark::kMicrosecond);

}  // namespace
