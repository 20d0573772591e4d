/*
 * Writes far more than a log retains and checks two limits separately: the lines held in memory,
 * and the bytes held on disk across the current file and one older file.
 */
#include "platform/core/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

using namespace binrun;

namespace {

TEST(LogTest, MemoryKeepsTheLatestLinesAndNumbersThemFromTheStart) {
    Log log;
    const size_t written = 5 * Log::kKeptLines + 7;
    for (size_t i = 0; i < written; ++i) log.line("line " + std::to_string(i));
    EXPECT_EQ(log.total(), written);
    EXPECT_GE(log.lines().size(), Log::kKeptLines);
    // Between one and two times kKeptLines may be held, so old lines can be dropped in batches
    // rather than one at a time.
    EXPECT_LT(log.lines().size(), 2 * Log::kKeptLines);
    EXPECT_EQ(log.lines().back(), "line " + std::to_string(written - 1));
    // Line numbers stay those of the whole session; lines no longer kept are left out.
    const auto tail = log.linesFrom(written - 2);
    ASSERT_EQ(tail.size(), 2u);
    EXPECT_EQ(tail[0], "line " + std::to_string(written - 2));
    EXPECT_EQ(log.linesFrom(0).size(), log.lines().size());
    EXPECT_TRUE(log.linesFrom(written).empty());
}

TEST(LogTest, TheFileStartsAfreshAtItsSizeKeepingOneBefore) {
    const auto dir = std::filesystem::temp_directory_path() / ("binrun_log_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        Log::Options o;
        o.toStderr = false;
        o.filePath = (dir / "binrun.log").string();
        Log log(o);
        const std::string text(200, 'x');
        // The loop writes about three times kFileBytes of text, enough to fill the file more than
        // twice, so a second older file would show up if one were kept.
        for (size_t i = 0; i < 3 * Log::kFileBytes / text.size(); ++i) log.line(text);
    }
    EXPECT_LE(std::filesystem::file_size(dir / "binrun.log"), Log::kFileBytes);
    EXPECT_LE(std::filesystem::file_size(dir / "binrun.1.log"), Log::kFileBytes);
    EXPECT_FALSE(std::filesystem::exists(dir / "binrun.2.log"));
    std::filesystem::remove_all(dir);
}

}  // namespace
