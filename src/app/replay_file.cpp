/*
 * Reads a recorded run into a ReplayFile, checking it as it goes, and builds the header that a
 * recording starts with. read loads the bytes and passes them to parse, which cuts them into
 * lines; the first line that is not blank goes to readHeader and the later ones to readLine.
 * Helpers return "" or a fault, and parse puts the file and line number in front. The result is
 * filled step by step, so after an error it can hold part of a file and should not be used.
 */
#include "app/replay_file.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/checked.h"
#include "platform/core/json_text.h"
#include "platform/device/device.h"
#include "platform/input/input_map.h"

namespace binrun {

using nlohmann::json;

namespace {

// Limits on the progress record in the header. The messages in readHeader spell both numbers out,
// and kMaxKeyBytes also cuts an unknown key quoted by onlyKeys.
constexpr size_t kMaxProgressKeys = 10000;
constexpr size_t kMaxKeyBytes = 64;

// "" or what is wrong with o[key] as a whole number from lo to hi.
std::string wholeNumber(const json& o, const char* key, long long lo, long long hi, long long& out) {
    // A number written as 5.0 is a floating-point value in JSON terms and is refused, even though
    // it is whole. `out` is set on success only.
    auto it = o.find(key);
    if (it == o.end()) return "missing \"" + std::string(key) + "\"";
    const std::string range = ", not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    if (!it->is_number_integer())
        return "\"" + std::string(key) + "\" is " + it->dump().substr(0, 40) + range;
    // A JSON unsigned value can exceed long long: 18446744073709551615 would turn into -1 in a
    // plain cast and might then pass the range test. checkedNarrow gives no value instead, and
    // that is reported as out of range.
    const std::optional<long long> v = it->is_number_unsigned()
                                           ? checkedNarrow<long long>(it->get<unsigned long long>())
                                           : std::optional<long long>(it->get<long long>());
    if (!v || *v < lo || *v > hi) return "\"" + std::string(key) + "\" is " + it->dump() + range;
    out = *v;
    return "";
}

// Refuses keys outside the given list, so a misspelt field is reported rather than silently
// ignored. The quoted key is cut to keep the message short.
std::string onlyKeys(const json& o, std::initializer_list<const char*> keys, const char* what) {
    for (const auto& [key, value] : o.items()) {
        bool known = false;
        for (const char* k : keys) known = known || key == k;
        if (!known) return "\"" + key.substr(0, kMaxKeyBytes) + "\" does not belong to " + what;
    }
    return "";
}

std::string readHeader(const json& o, ReplayHeader& h) {
    if (!o.is_object() || !o.contains("binrunReplay"))
        return "not a replay file: its first line must be {\"binrunReplay\": 1, ...}";
    long long version = 0;
    if (std::string err = wholeNumber(o, "binrunReplay", 1, INT32_MAX, version); !err.empty()) return err;
    // The version is judged before the key list, so a file of version 2 with new header keys is
    // reported as newer and not as holding an unknown key. wholeNumber has already refused
    // anything below 1.
    if (version != ReplayFile::kVersion)
        return "written by a newer game (replay version " + std::to_string(version) +
               "); this one reads version " + std::to_string(ReplayFile::kVersion);
    if (std::string err =
            onlyKeys(o, {"binrunReplay", "seed", "platform", "screen", "insets", "controls", "progress"},
                     "the header");
        !err.empty())
        return err;

    // A missing seed becomes null here and fails the type test below, so it needs no message of
    // its own. The full unsigned 64-bit range is allowed, which is why wholeNumber, limited to
    // long long, is not used.
    const json& seed = o.value("seed", json());
    if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed.get<long long>() >= 0))
        return "\"seed\" is " + seed.dump().substr(0, 40) +
               ", not a whole number from 0 to 18446744073709551615";
    h.seed = seed.get<uint64_t>();

    auto platform = o.find("platform");
    RuntimePlatform p;
    if (platform == o.end() || !platform->is_string() ||
        platform->get_ref<const std::string&>().size() > 40 ||
        !platformFromName(platform->get<std::string>(), p))
        return "\"platform\" must name a platform (Android, IPhonePlayer, WindowsEditor, OSXEditor, "
               "LinuxPlayer...)";
    // Stores the name platformName gives for the value found, not the text from the file. p is set
    // by then, because a failed lookup has returned above.
    h.platform = platformName(p);

    InputEvent screen;
    // The size is wrapped as a screen event, so the header obeys the same rules as a screen change
    // later in the run. A missing "screen" goes in as null.
    if (std::string err = InputEvent::fromJson(json{{"screen", o.value("screen", json())}}, screen, "");
        !err.empty())
        return err;
    h.screenWidth = screen.width, h.screenHeight = screen.height;
    // Insets may be left out; the header then keeps its four zeros.
    if (o.contains("insets")) {
        InputEvent insets;
        if (std::string err = InputEvent::fromJson(json{{"insets", o["insets"]}}, insets, ""); !err.empty())
            return err;
        for (int i = 0; i < 4; ++i) h.insets[i] = insets.insets[i];
    }

    const json& controls = o.value("controls", json::object());
    if (!controls.is_object()) return "\"controls\" must be an object of actions and their keys";
    // This map exists to test the bindings and is then dropped. The header keeps the JSON itself,
    // which ReplayPlayer::play loads into the game's own map without looking at the result, so a
    // fault has to be caught here.
    InputMap map;
    if (std::string err = map.loadText(json{{"bindings", controls}}.dump(), "\"controls\""); !err.empty())
        return err;
    h.controls = controls;

    const json& progress = o.value("progress", json::object());
    if (!progress.is_object()) return "\"progress\" must be an object of keys and whole numbers";
    if (progress.size() > kMaxProgressKeys) return "\"progress\" holds more than 10000 keys";
    for (const auto& [key, value] : progress.items()) {
        if (key.empty() || key.size() > kMaxKeyBytes)
            return "\"progress\" keys must be 1 to 64 characters long";
        long long v = 0;
        // Progress values are kept as int, so the range is that of 32 bits and the cast below
        // loses nothing.
        if (std::string err = wholeNumber(progress, key.c_str(), INT32_MIN, INT32_MAX, v); !err.empty())
            return "\"progress\": " + err;
        h.progress[key] = static_cast<int>(v);
    }
    return "";
}

// std::stoull alone would also take a sign, a "0x" prefix or trailing text. Sixteen plain hex
// digits are exactly 64 bits, so the conversion in readLine can neither throw nor overflow.
bool isHexHash(const std::string& s) {
    if (s.size() != 16) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// One line after the header. `lastFrame`, `lastSecond` carry the order between lines.
std::string readLine(const json& o, ReplayFile& out, long& lastFrame, long& lastSecond) {
    if (!o.is_object()) return "each line must be a JSON object";
    long long frame = 0;
    if (std::string err = wholeNumber(o, "frame", 0, ReplayFile::kMaxFrames, frame); !err.empty()) return err;
    // An equal frame is fine, since several events may come before the same frame.
    // ReplayPlayer::play walks the steps with a single cursor and depends on this order.
    if (frame < lastFrame)
        return "\"frame\" is " + std::to_string(frame) + ", before the line above it (frame " +
               std::to_string(lastFrame) + ")";
    lastFrame = static_cast<long>(frame);

    // The kind of line is chosen by the first of "end", "dt" and "hash" that is present; a line
    // with none of them is read as an input event. A mix such as "dt" with "hash" is caught by the
    // key list of the kind chosen.
    if (o.contains("end")) {
        if (std::string err = onlyKeys(o, {"frame", "end"}, "the end line"); !err.empty()) return err;
        if (o["end"] != json(true)) return "\"end\" is " + o["end"].dump().substr(0, 40) + ", not true";
        out.ended = true;
        // The end line's own frame number is the length of the run: {"frame": 1234, "end": true}
        // gives 1234 frames.
        out.frames = lastFrame;
        return "";
    }
    if (o.contains("dt")) {
        if (std::string err = onlyKeys(o, {"frame", "dt"}, "a frame-time line"); !err.empty()) return err;
        const json& dt = o["dt"];
        if (!dt.is_number() || !std::isfinite(dt.get<double>()) || dt.get<double>() < 0 ||
            dt.get<double>() > 10)
            return "\"dt\" is " + dt.dump().substr(0, 40) + ", not a number of seconds from 0 to 10";
        out.steps.push_back({lastFrame, dt.get<double>(), {}});
        return "";
    }
    if (o.contains("hash")) {
        if (std::string err = onlyKeys(o, {"frame", "second", "hash", "state"}, "a hash line"); !err.empty())
            return err;
        long long second = 0;
        if (std::string err = wholeNumber(o, "second", 1, ReplayFile::kMaxFrames, second); !err.empty())
            return err;
        // Seconds must rise but may skip: a frame of 2.5 seconds can take the clock from 0 to
        // second 2 with no hash for second 1.
        if (second <= lastSecond)
            return "\"second\" is " + std::to_string(second) + ", not after the last hash's second " +
                   std::to_string(lastSecond);
        lastSecond = static_cast<long>(second);
        const json& hash = o["hash"];
        if (!hash.is_string() || !isHexHash(hash.get<std::string>()))
            return "\"hash\" is " + hash.dump().substr(0, 40) + ", not 16 lower-case hex digits";
        ReplayHash h;
        h.frame = lastFrame;
        h.second = lastSecond;
        h.hash = std::stoull(hash.get<std::string>(), nullptr, 16);
        // Without "state", shown stays null, and the player's messages fall back to the hash
        // number.
        if (o.contains("state")) {
            if (!o["state"].is_object()) return "\"state\" must be an object";
            h.shown = o["state"];
        }
        out.hashes.push_back(std::move(h));
        return "";
    }
    ReplayStep step;
    step.frame = lastFrame;
    if (std::string err = InputEvent::fromJson(o, step.event, "frame"); !err.empty()) return err;
    out.steps.push_back(std::move(step));
    return "";
}

}  // namespace

// With last at 0, a time of 0.98 gives nothing, 1.01 gives 1 and sets last to 1, and 1.5 then
// gives nothing again. A frame that jumps several seconds yields the newest one alone.
std::optional<long> ReplayFile::secondReached(double time, long& last) {
    if (!std::isfinite(time) || time < 0) return std::nullopt;
    // Converting a double too large for the integer type is undefined in C++, so the floor is
    // capped at 1e15, which fits a 64-bit long.
    const long second = static_cast<long>(std::min(std::floor(time), 1e15));
    if (second <= last) return std::nullopt;
    last = second;
    return second;
}

// The keys here must match the list in readHeader: one added here alone would make new recordings
// unreadable.
json ReplayFile::headerJson(const ReplayHeader& h) {
    // Starting from an object makes an empty record come out as {}; a null would be refused on
    // reading.
    json progress = json::object();
    for (const auto& [key, value] : h.progress) progress[key] = value;
    return {{"binrunReplay", kVersion},
            {"seed", h.seed},
            {"platform", h.platform},
            {"screen", {h.screenWidth, h.screenHeight}},
            {"insets", {h.insets[0], h.insets[1], h.insets[2], h.insets[3]}},
            {"controls", h.controls},
            {"progress", progress}};
}

std::string ReplayFile::read(const std::string& path, ReplayFile& out) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // On some systems a folder opens as a stream and fails only when read, so it is ruled out
    // first. The error_code form does not throw when the path is missing.
    if (fs::is_directory(path, ec)) return path + ": cannot read the replay: it is a folder";
    std::ifstream in(path, std::ios::binary);
    if (!in) return path + ": cannot open the replay (" + std::string(std::strerror(errno)) + ")";
    std::string text;
    char buffer[1 << 16];
    // The last block is usually shorter than the buffer, which makes read fail although bytes
    // arrived; gcount lets those through. The size is tested per block, so an oversized file stops
    // the loop early instead of filling memory.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxBytes) return path + ": the replay is larger than 256 MB";
    }
    if (in.bad()) return path + ": cannot read the replay (" + std::string(std::strerror(errno)) + ")";
    return parse(text, path, out);
}

std::string ReplayFile::parse(const std::string& text, const std::string& label, ReplayFile& out) {
    out = ReplayFile{};
    if (text.size() > kMaxBytes) return label + ": the replay is larger than 256 MB";
    if (text.empty()) return label + ": the replay is empty";
    long lastFrame = 0, lastSecond = 0;
    size_t lineNumber = 0;
    bool haveHeader = false;
    for (size_t at = 0; at < text.size();) {
        // Without a further newline, find gives npos, min turns that into the text's end, and `at`
        // then passes the end and stops the loop.
        const size_t end = std::min(text.find('\n', at), text.size());
        const bool cutShort = end == text.size();  // the last line has no newline: its write may be cut
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        const std::string where = label + ":" + std::to_string(lineNumber);
        if (line.size() > kMaxLineBytes) return where + ": the line is longer than 65536 bytes";
        // Blank lines are skipped but still counted, so line numbers in messages match an editor.
        // The \r covers files with Windows line ends.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (out.ended) return where + ": nothing may follow the \"end\" line";
        json o;
        if (std::string err = JsonText::parse("", line, o); !err.empty()) {
            // Leniency covers one case: broken JSON in a last line without a newline, once the
            // header has been read. A last line that is valid JSON with a wrong field is still an
            // error, and so is a header cut short.
            if (cutShort && haveHeader) {
                out.note = where + ": the last line is cut short and is left out";
                break;
            }
            // JsonText says ":1:COL: what" of the line alone.
            return err.rfind(":1:", 0) == 0 ? where + err.substr(2) : where + err;
        }
        const std::string err =
            haveHeader ? readLine(o, out, lastFrame, lastSecond) : readHeader(o, out.header);
        if (!err.empty()) return where + ": " + err;
        haveHeader = true;
    }
    if (!haveHeader) return label + ": the replay is empty";
    if (!out.ended) {
        // The run is taken to stop at the frame of the last line accepted, so frames run after
        // that line are not replayed. A note about a cut line is kept and joined to this one.
        out.frames = lastFrame;
        const std::string why = "the file ends without its \"end\" line (the game stopped while recording?)";
        out.note = out.note.empty() ? label + ": " + why : out.note + "; " + why;
    }
    return "";
}

}  // namespace binrun
