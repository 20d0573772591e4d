/*
 * Sends each line to an in-memory list and, when at least one sink was set up, to a single spdlog
 * logger feeding standard error and a rotating file. The logger passes debug and up while the
 * standard error sink starts at info, so line() can reach all outputs and detail() only memory and
 * the file.
 */
#include "platform/core/log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace binrun {

Log::Log() = default;

Log::Log(const Options& options) {
    std::vector<spdlog::sink_ptr> sinks;
    if (options.toStderr) {
        sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_st>());
        sinks.back()->set_level(spdlog::level::info);  // details stay in the file
    }
    if (!options.filePath.empty()) {
        try {
            sinks.push_back(
                std::make_shared<spdlog::sinks::rotating_file_sink_st>(options.filePath, kFileBytes, 1));
        } catch (const spdlog::spdlog_ex& e) {
            // Kept rather than logged here because the logger does not exist yet; the log goes on
            // with whatever sinks remain.
            problem_ = "cannot write the log file " + options.filePath + ": " + e.what();
        }
    }
    if (!sinks.empty()) {
        logger_ = std::make_shared<spdlog::logger>("binrun", sinks.begin(), sinks.end());
        logger_->set_pattern("%v");
        logger_->set_level(spdlog::level::debug);
        logger_->flush_on(spdlog::level::debug);
    }
    if (!problem_.empty()) line(problem_);
}

Log::~Log() = default;

void Log::line(const std::string& text) {
    // Dropping the older half at once keeps each line's cost constant.
    if (lines_.size() >= 2 * kKeptLines) {
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<long>(kKeptLines));
        dropped_ += kKeptLines;
    }
    lines_.push_back(text);
    if (logger_) logger_->info(text);
}

void Log::detail(const std::string& text) {
    lines_.push_back(text);
    if (logger_) logger_->debug(text);
}

std::vector<std::string> Log::linesFrom(size_t from) const {
    // With dropped_ at 4000, from = 4100 starts at index 100, and from = 10 starts at index 0, the
    // oldest line kept.
    const size_t first = from > dropped_ ? from - dropped_ : 0;
    if (first >= lines_.size()) return {};
    return {lines_.begin() + static_cast<long>(first), lines_.end()};
}

bool Log::contains(const std::string& text) const {
    return std::find(lines_.begin(), lines_.end(), text) != lines_.end();
}

}  // namespace binrun
