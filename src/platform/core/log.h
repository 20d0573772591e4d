#pragma once
// The game's log: plain lines to standard error, to a file in the data folder, and to memory.

#include <memory>
#include <string>
#include <vector>

namespace spdlog {
class logger;
}

namespace binrun {

class Log {
  public:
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
    const std::vector<std::string>& lines() const { return lines_; }
    // Lines from index `from` on.
    std::vector<std::string> linesFrom(size_t from) const;
    bool contains(const std::string& text) const;
    const std::string& problem() const { return problem_; }  // why the file sink could not be opened

  private:
    std::shared_ptr<spdlog::logger> logger_;
    std::vector<std::string> lines_;
    std::string problem_;
};

}  // namespace binrun
