/*
 * Writes a running game out as JSON lines: a header, then events, changed frame times and state
 * digests in the order they occur. start() hooks the recorder into Input only once the header is
 * on file; from then on the listener callbacks hand lines to write(), which fills the stdio
 * buffer, and frameBegins() empties it through flush(). A failure is kept in problem_, and a null
 * file_ means the recording is over, after which write() drops what it is given.
 */
#include "app/replay_recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/game_app.h"
#include "app/replay_file.h"
#include "app/state_hash.h"
#include "platform/ui/ui_system.h"

namespace binrun {

namespace {

ReplayHeader headerOf(GameApp& app) {
    Engine& e = app.engine();
    ReplayHeader h;
    h.seed = e.random().seed();
    h.platform = platformName(e.device().platform);
    if (const UiSystem* ui = e.system<UiSystem>()) {
        const UiSettings& s = ui->settings();
        h.screenWidth = s.screenWidth, h.screenHeight = s.screenHeight;
        h.insets[0] = s.safeInsets.left, h.insets[1] = s.safeInsets.top;
        h.insets[2] = s.safeInsets.right, h.insets[3] = s.safeInsets.bottom;
    }
    h.controls = e.input().map().toJson();
    h.progress = e.store().values();
    return h;
}

}  // namespace

ReplayRecorder::Started ReplayRecorder::start(GameApp& app, const std::string& path, bool overwrite) {
    const std::string cannot = "cannot record the replay to " + path;
    if (path.empty()) return {nullptr, "cannot record the replay: no file named"};
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return {nullptr, cannot + ": it is a folder"};
    // O_EXCL: an existing file (or a link to one) is never replaced unless asked.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL), 0644);
    if (fd < 0) {
        if (errno == EEXIST)
            return {nullptr,
                    cannot + ": the file already exists (name another, or add --force to replace it)"};
        return {nullptr, cannot + " (" + std::strerror(errno) + ")"};
    }
    struct stat info {};
    // Checks the opened descriptor, not the path, so the answer is about the very file that will
    // be written. With `overwrite`, /dev/null can be opened but is turned away here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return {nullptr, cannot + ": it is not a regular file"};
    }
    std::FILE* file = ::fdopen(fd, "w");
    // fdopen() takes over the descriptor only when it succeeds; otherwise it still has to be
    // closed by hand.
    if (!file) {
        ::close(fd);
        return {nullptr, cannot + " (" + std::strerror(errno) + ")"};
    }
    std::unique_ptr<ReplayRecorder> r(new ReplayRecorder(app, path, file));
    // The header is flushed at once, so a full disk makes start() fail before the game plays.
    // flush() has then already closed the file, and destroying r writes nothing more.
    r->write(ReplayFile::headerJson(headerOf(app)));
    r->flush();
    if (!r->problem_.empty()) return {nullptr, r->problem_};
    app.engine().input().setListener(r.get());
    return {std::move(r), ""};
}

ReplayRecorder::ReplayRecorder(GameApp& app, std::string path, std::FILE* file)
    : app_(app), path_(std::move(path)), file_(file) {}

// finish() goes through app_, a plain reference, so the recorder must be destroyed before the app.
ReplayRecorder::~ReplayRecorder() {
    finish();
}

void ReplayRecorder::write(const nlohmann::json& line) {
    if (!file_) return;
    const std::string text = line.dump() + "\n";
    // A full count only means stdio took the text; a disk error may not show until fflush(). A
    // failure here just sets problem_, and the next flush() closes the file.
    if (std::fwrite(text.data(), 1, text.size(), file_) == text.size()) return;
    problem_ = "replay: cannot write " + path_ + " (" + std::strerror(errno) +
               "): the recording stops at frame " + std::to_string(app_.engine().time().frameCount);
}

void ReplayRecorder::flush() {
    if (file_ && problem_.empty() && std::fflush(file_) != 0)
        problem_ = "replay: cannot write " + path_ + " (" + std::strerror(errno) +
                   "): the recording stops at frame " + std::to_string(app_.engine().time().frameCount);
    if (problem_.empty() || !file_) return;
    // A failed write ends the recording: the file keeps what reached it, the game goes on.
    std::fclose(file_);
    file_ = nullptr;
    if (app_.engine().input().listener() == this) app_.engine().input().setListener(nullptr);
    app_.log().line(problem_);
}

void ReplayRecorder::heard(const InputEvent& event) {
    nlohmann::json line = event.toJson();
    line["frame"] = app_.engine().time().frameCount;
    write(line);
}

void ReplayRecorder::frameBegins(double realDeltaSeconds) {
    // Compared exactly: deltas of 0.016, 0.016 and 0.017 give two lines, each dt holding until the
    // next. dt_ starts at -1, so a first delta of 0 is written too.
    if (realDeltaSeconds != dt_) {
        dt_ = realDeltaSeconds;
        write({{"frame", app_.engine().time().frameCount}, {"dt", realDeltaSeconds}});
    }
    // What came before this frame is on disk before it runs.
    flush();
}

void ReplayRecorder::frameEnded() {
    Engine& e = app_.engine();
    if (!ReplayFile::secondReached(e.time().time, lastSecond_)) return;
    const StateDigest d = StateHash::of(e);
    write({{"frame", e.time().frameCount}, {"second", lastSecond_}, {"hash", d.hex()}, {"state", d.shown}});
}

void ReplayRecorder::finish() {
    if (!file_) return;
    write({{"frame", app_.engine().time().frameCount}, {"end", true}});
    flush();
    if (app_.engine().input().listener() == this) app_.engine().input().setListener(nullptr);
    // flush() may have closed the file on a failure, so file_ is tested again before the last
    // close, which can itself report an error.
    if (file_ && std::fclose(file_) != 0 && problem_.empty()) {
        problem_ = "replay: cannot write " + path_ + " (" + std::strerror(errno) + ")";
        app_.log().line(problem_);
    }
    file_ = nullptr;
}

}  // namespace binrun
