#pragma once
// The game's log: plain lines to standard error, to a file in the data folder, and to memory.
// Neither grows without end in a long session: memory keeps the latest lines (between kKeptLines and
// twice that), and the file starts afresh at kFileBytes, keeping one full file before it
// (binrun.log, binrun.1.log).

#include <memory>
#include <string>
#include <vector>

namespace spdlog {
class logger;
}

namespace binrun {

class Log {
  public:
    static constexpr size_t kKeptLines = 4000;
    static constexpr size_t kFileBytes = 4 * 1024 * 1024;

    struct Options {
        bool toStderr = true;
        std::string filePath;  // empty: no file
    };
    Log();  // memory only
    explicit Log(const Options& options);
    ~Log();

    void line(const std::string& text);
    // A line for the log file and memory only, never standard error: what a library printed.
    void detail(const std::string& text);

    // The lines kept in memory, oldest first.
    const std::vector<std::string>& lines() const { return lines_; }
    // Lines from line number `from` on (numbered from 0 since the log began; lines no longer kept are
    // left out).
    std::vector<std::string> linesFrom(size_t from) const;
    // Every line written since the log began, kept or not.
    size_t total() const { return dropped_ + lines_.size(); }
    bool contains(const std::string& text) const;
    const std::string& problem() const { return problem_; }  // why the file sink could not be opened

  private:
    std::shared_ptr<spdlog::logger> logger_;
    std::vector<std::string> lines_;
    size_t dropped_ = 0;  // lines written before lines_.front()
    std::string problem_;
};

}  // namespace binrun
