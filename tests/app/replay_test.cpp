// Replays: a run recorded with --record plays back with --replay to the same state hash every second
// of game time, a changed input is caught at the second it first shows, and a broken or hostile file
// gets one message naming the line and the field.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/replay_file.h"
#include "app/replay_player.h"
#include "app/replay_recorder.h"
#include "support/game_console.h"
#include "support/test_paths.h"

using namespace binrun;
namespace fs = std::filesystem;

namespace {

// The exit code stays -1 when the program could not be started or was ended by a signal, so it
// equals none of the codes the tests expect: 0 for the same run, 1 for a divergence, 2 for a
// refusal.
struct Ran {
    int exit = -1;
    std::string out;  // standard output and error together
};

// Runs the game's program with these arguments.
Ran binrun(const std::string& args) {
    // popen hands the line to a shell, which is why a caller may put a redirection of standard
    // input in args.
    const std::string command = test::besideTestProgram("binrun").string() + " " + args + " 2>&1";
    Ran r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    // Reading goes on to the end of the output before pclose; a program with more to say than the
    // pipe holds would otherwise block or be cut off.
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) r.out.append(buffer, n);
    const int status = pclose(pipe);
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A file that cannot be opened gives an empty string, so a failed recording shows up in the
// searches that follow.
std::string readText(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const fs::path& p, const std::string& text) {
    std::ofstream(p) << text;
}

// Construct it inside a running test, since the folder is named after the current one. A
// parameterised test's name holds a slash, as in ReplaysToTheSameHashEverySecond/Level1, so the
// path can be two folders deep and needs create_directories.
struct TempDir {
    fs::path path =
        fs::temp_directory_path() / ("binrun-replay-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Starts with a space so that it can be appended straight to other arguments.
const std::string kScenes = " --scenes " + std::string(BINRUN_SOURCE_DIR) + "/scenes";

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The autopilot's run of a level for a few seconds of game time, recorded; the file's text.
std::string recordAutopilot(const TempDir& dir, int level, const fs::path& file) {
    // The data folder lies in the test's own directory, so the run starts without saved progress
    // and leaves the player's alone; the seed is fixed. EXPECT is used because ASSERT cannot
    // return from a function with a value, so the text comes back even when the run failed.
    const Ran r =
        binrun("--headless --autopilot --level " + std::to_string(level) + " --seconds 14 --seed 5" +
               kScenes + " --data-dir " + (dir.path / "data").string() + " --record " + file.string());
    EXPECT_EQ(r.exit, 0) << r.out;
    return readText(file);
}

struct AutopilotLevel {
    int level;
    const char* kind;
};

class RecordedRun : public ::testing::TestWithParam<AutopilotLevel> {};

// Records a level with one process and plays it back with another, so no state in memory can carry
// over between them. The text is searched in between, to tell a poor recording from a poor replay.
TEST_P(RecordedRun, ReplaysToTheSameHashEverySecond) {
    TempDir dir;
    const fs::path file = dir.path / "run.replay";
    const std::string text = recordAutopilot(dir, GetParam().level, file);
    // The seed, the platform, the menus' taps and the autopilot taking over are in the file. A button's
    // click loads the next scene inside the tap, so it is not a second event: the only scene request
    // heard is the game's first.
    EXPECT_NE(text.find("\"seed\":5"), std::string::npos);
    EXPECT_NE(text.find("\"platform\":\"LinuxPlayer\""), std::string::npos);
    EXPECT_GE(count(text, "\"ui\":"), 10u) << "the taps from the main menu into the run, down and up";
    EXPECT_EQ(count(text, "\"load\":"), 1u);
    EXPECT_EQ(count(text, "\"autopilot\":"), 1u);
    // A run of 14 game seconds gives at least one hash for each.
    EXPECT_GE(count(text, "\"hash\":"), 14u);
    EXPECT_NE(text.find("\"end\":true"), std::string::npos);

    // No seed, level or data folder is passed: the replay has to take its start from the file's
    // header and events.
    const Ran replay = binrun("--replay " + file.string() + kScenes);
    EXPECT_EQ(replay.exit, 0) << replay.out;
    EXPECT_NE(replay.out.find("\"result\":\"same\""), std::string::npos) << replay.out;
    // The pattern includes the opening quote of the value, so it counts just the seconds that have
    // a recorded hash as a string.
    EXPECT_EQ(count(replay.out, "\"recorded\":\""), count(text, "\"hash\":"))
        << "each second beside its record";
}

INSTANTIATE_TEST_SUITE_P(Levels, RecordedRun,
                         ::testing::Values(AutopilotLevel{1, "garbage run, collection"},
                                           AutopilotLevel{2, "garbage run with drop-off"},
                                           AutopilotLevel{3, "bike pursuit"}, AutopilotLevel{7, "on foot"}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST(Replay, AKeyboardRunWithTheGameSentAwayRecordsAtTheInputAndReplays) {
    TempDir dir;
    const fs::path file = dir.path / "keys.replay";
    {
        // The game lives in this block so that it is gone before the file is replayed. The two
        // prefs come before the recorder starts, so they belong to the header's starting progress
        // and not to the events.
        test::GameConsole game;
        game.run("prefs CURRENTLEVEL1 1");
        game.run("prefs CASH 120");
        ReplayRecorder::Started started = ReplayRecorder::start(game.app, file.string(), false);
        ASSERT_TRUE(started.recorder) << started.error;
        // The lines cover several ways in: keys, a touch with down, move and up under one id, a
        // pad button, an axis and the lifecycle. Up is held through the turn so the truck keeps
        // moving, and Resume must be tapped because coming back leaves the run paused.
        for (const char* line : {"load 3",
                                 "frames 3",
                                 "tap /Canvas/ObjectivePanel/Box/OK",
                                 "key up down",
                                 "seconds 4",
                                 "key right down",
                                 "seconds 1",
                                 "key right up",
                                 "touch 4 down 900 500",
                                 "frames 3",
                                 "touch 4 move 950 480",
                                 "frames 3",
                                 "touch 4 up 950 480",
                                 "pad a down",
                                 "axis lefttrigger 0.5",
                                 "seconds 1",
                                 "key up up",
                                 "lifecycle background",
                                 "frames 30",
                                 "lifecycle foreground",
                                 "tap /Canvas/Panels/Pause/Box/Resume",
                                 "seconds 2"})
            game.run(line);
        // Finished by hand so that problem can be asked after the last write, while the recorder
        // still exists.
        started.recorder->finish();
        EXPECT_EQ(started.recorder->problem(), "");
    }
    const std::string text = readText(file);
    EXPECT_NE(text.find("\"CASH\":120"), std::string::npos) << "the progress record as it stood";
    // Patterns over two keys, such as phase followed by touch, count on the file's keys being in
    // alphabetical order and without spaces.
    for (const char* event : {R"("down":true,"frame":)", R"("key":"up")", R"("key":"right")", R"("pad":"a")",
                              R"("axis":"lefttrigger")", R"("phase":"move","touch":4)",
                              R"("lifecycle":"background")", R"("lifecycle":"foreground")"})
        EXPECT_NE(text.find(event), std::string::npos) << event;

    ReplayFile recorded;
    ASSERT_EQ(ReplayFile::read(file.string(), recorded), "");
    ASSERT_GE(recorded.hashes.size(), 5u);
    EXPECT_NE(recorded.hashes.front().shown["truck"], recorded.hashes.back().shown["truck"])
        << "the keys drove";

    const Ran replay = binrun("--replay " + file.string() + kScenes);
    EXPECT_EQ(replay.exit, 0) << replay.out;
    EXPECT_NE(replay.out.find("\"result\":\"same\""), std::string::npos) << replay.out;
}

TEST(Replay, AChangedInputIsReportedAtTheSecondItFirstShows) {
    TempDir dir;
    const fs::path file = dir.path / "run.replay";
    const std::string text = recordAutopilot(dir, 3, file);
    // After the hash of second 8, the player presses the back key: the run pauses, and from second 9
    // on the replay is another run.
    std::istringstream lines(text);
    std::string changed, line;
    // -1 means that second 8 has not been seen yet; the test on it also keeps the key from being
    // inserted twice.
    long frame = -1;
    while (std::getline(lines, line)) {
        changed += line + "\n";
        if (frame < 0 && line.find("\"second\":8,") != std::string::npos) {
            const size_t at = line.find("\"frame\":") + 8;
            frame = std::stol(line.substr(at));
            // Press and release are one frame apart, and follow the hash line because the reader
            // refuses a frame number lower than the one above.
            changed += "{\"frame\":" + std::to_string(frame) + ",\"key\":\"escape\",\"down\":true}\n";
            changed += "{\"frame\":" + std::to_string(frame + 1) + ",\"key\":\"escape\",\"down\":false}\n";
        }
    }
    ASSERT_GT(frame, 0);
    const fs::path other = dir.path / "changed.replay";
    writeText(other, changed);
    const Ran replay = binrun("--replay " + other.string() + kScenes);
    EXPECT_EQ(replay.exit, 1) << replay.out;
    EXPECT_NE(replay.out.find("first divergence at second 9"), std::string::npos) << replay.out;
    EXPECT_NE(replay.out.find("\"firstDivergence\":9"), std::string::npos) << replay.out;

    // A hash changed in the file is caught the same way, at its own second.
    std::string edited = text;
    const size_t second5 = edited.find("\"second\":5,");
    ASSERT_NE(second5, std::string::npos);
    // The search starts from the line's beginning since hash stands before second in it.
    const size_t at = edited.find("\"hash\":\"", edited.rfind('\n', second5));
    char& digit = edited[at + 8];
    // Any digit but 0 becomes 0, and 0 becomes 1: the hash is sure to differ and is still valid
    // hexadecimal. Otherwise the reader would refuse the file with exit 2 instead of reporting a
    // divergence with exit 1.
    digit = digit == '0' ? '1' : '0';
    writeText(other, edited);
    const Ran tampered = binrun("--replay " + other.string() + kScenes);
    EXPECT_EQ(tampered.exit, 1) << tampered.out;
    EXPECT_NE(tampered.out.find("first divergence at second 5"), std::string::npos) << tampered.out;
}

TEST(Replay, RecordingNeverReplacesAFileOrWritesIntoAFolder) {
    TempDir dir;
    test::GameConsole game;
    const fs::path existing = dir.path / "mine.txt";
    writeText(existing, "the player's own notes\n");
    ReplayRecorder::Started folder = ReplayRecorder::start(game.app, dir.path.string(), false);
    EXPECT_FALSE(folder.recorder);
    EXPECT_NE(folder.error.find("it is a folder"), std::string::npos) << folder.error;
    // The third argument tells whether an existing file may be replaced; with false the notes must
    // survive, which is read back below.
    ReplayRecorder::Started kept = ReplayRecorder::start(game.app, existing.string(), false);
    EXPECT_FALSE(kept.recorder);
    EXPECT_NE(kept.error.find("already exists"), std::string::npos) << kept.error;
    EXPECT_NE(kept.error.find("--force"), std::string::npos) << kept.error;
    EXPECT_EQ(readText(existing), "the player's own notes\n");
    ReplayRecorder::Started missing =
        ReplayRecorder::start(game.app, (dir.path / "no/such/dir/r").string(), false);
    EXPECT_NE(missing.error.find("No such file or directory"), std::string::npos) << missing.error;
    {
        // finish is not called: the recorder is destroyed at the end of the block, after which the
        // file has to read without error and hold the 2 frames.
        ReplayRecorder::Started forced = ReplayRecorder::start(game.app, existing.string(), true);
        ASSERT_TRUE(forced.recorder) << forced.error;
        game.run("frames 2");
    }
    ReplayFile replaced;
    EXPECT_EQ(ReplayFile::read(existing.string(), replaced), "");
    EXPECT_EQ(replaced.frames, 2);

    // The same from the command line.
    const Ran refused = binrun("--headless --frames 5 --record " + existing.string() + " --data-dir " +
                               (dir.path / "data").string() + kScenes);
    EXPECT_EQ(refused.exit, 2) << refused.out;
    EXPECT_NE(refused.out.find("already exists"), std::string::npos) << refused.out;
    // Recording together with --exec is refused. With standard input from /dev/null the program
    // meets an end of input and cannot wait for typing.
    const Ran withExec = binrun("--exec - --record " + (dir.path / "x").string() + kScenes + " </dev/null");
    EXPECT_EQ(withExec.exit, 2) << withExec.out;
}

struct BadFile {
    const char* name;
    std::string text;
    std::string message;  // expected in the message after "bad.replay:"
};

const std::string kHeader =
    R"({"binrunReplay":1,"seed":3,"platform":"LinuxPlayer","screen":[1280,720],"controls":{},"progress":{"CASH":5}})";

// Positions in the messages are line and column. In DeepNesting, 18 characters stand before the
// brackets and the object is level 1, so the first bracket past 128 levels is at column 18 + 128 =
// 146. In HugeScreen 1e999 begins at column 63. 4294967296 is 2^32 and would turn into 0 if cut to
// 32 bits. BrokenMiddleLine has a line after the broken one, so it is an error and not a file cut
// short.
std::vector<BadFile> badFiles() {
    const std::string h = kHeader + "\n";
    return {
        {"Empty", "", "the replay is empty"},
        {"NotJson", "binrun!\n", "1:1: syntax error"},
        {"NotAReplay", "{\"scenes\": []}\n", "1: not a replay file"},
        {"NewerVersion", R"({"binrunReplay":2,"seed":1})", "1: written by a newer game (replay version 2)"},
        {"UnknownHeaderKey",
         R"({"binrunReplay":1,"seed":1,"platform":"LinuxPlayer","screen":[1,1],"cheat":1})",
         "1: \"cheat\" does not belong to the header"},
        {"NegativeSeed", R"({"binrunReplay":1,"seed":-1,"platform":"LinuxPlayer","screen":[1,1]})",
         "1: \"seed\" is -1"},
        {"UnknownPlatform", R"({"binrunReplay":1,"seed":1,"platform":"Amiga","screen":[1,1]})",
         "1: \"platform\""},
        {"HugeScreen", R"({"binrunReplay":1,"seed":1,"platform":"LinuxPlayer","screen":[1e999,1]})",
         "1:63: number overflow"},
        {"ScreenOfNothing", R"({"binrunReplay":1,"seed":1,"platform":"LinuxPlayer","screen":[0,720]})",
         "1: screen \"width\" is 0"},
        {"BadControls",
         R"({"binrunReplay":1,"seed":1,"platform":"LinuxPlayer","screen":[1,1],"controls":{"Throttle":["key:nokey"]}})",
         "1: \"controls\""},
        {"ProgressPastInt",
         R"({"binrunReplay":1,"seed":1,"platform":"LinuxPlayer","screen":[1,1],"progress":{"CASH":4294967296}})",
         "1: \"progress\": \"CASH\" is 4294967296"},
        {"NoFrame", h + R"({"key":"up","down":true})", "2: missing \"frame\""},
        {"FrameGoesBack", h + "{\"frame\":9,\"dt\":0.1}\n{\"frame\":3,\"load\":1}\n",
         "3: \"frame\" is 3, before the line above it (frame 9)"},
        {"FrameTooFar", h + R"({"frame":1e15,"load":1})", "2: \"frame\" is 1e+15"},
        {"NegativeDt", h + R"({"frame":0,"dt":-0.5})", "2: \"dt\" is -0.5"},
        {"NotAKey", h + R"({"frame":0,"key":"Up","down":true})", "2: \"key\": \"Up\" is not a key name"},
        {"NotAButton", h + R"({"frame":0,"pad":"z","down":true})",
         "2: \"pad\": \"z\" is not a gamepad button"},
        {"AxisPastItsEnd", h + R"({"frame":0,"axis":"leftx","value":3})", "2: \"value\" is 3"},
        {"TouchFarOff", h + R"({"frame":0,"touch":1,"phase":"down","x":1e30,"y":0})", "2: \"x\" is 1e+30"},
        {"TouchIdPastInt", h + R"({"frame":0,"ui":4294967296,"phase":"up","x":0,"y":0})",
         "2: \"ui\" is 4294967296"},
        {"NoPhase", h + R"({"frame":0,"ui":1,"x":0,"y":0})", "2: missing \"phase\""},
        {"TwoEvents", h + R"({"frame":0,"key":"a","down":true,"load":3})", "2: one line holds two events"},
        {"StrangerKey", h + R"({"frame":0,"load":3,"cheat":true})",
         "2: \"cheat\" does not belong to a \"load\" event"},
        {"NoEvent", h + R"({"frame":0})", "2: no event"},
        {"LoadFarOff", h + R"({"frame":0,"load":99999})", "2: \"load\" is 99999"},
        {"BadLifecycle", h + R"({"frame":0,"lifecycle":"sleep"})", "2: \"lifecycle\" is \"sleep\""},
        {"BadAutopilot", h + R"({"frame":0,"autopilot":"plane"})", "2: \"autopilot\" is \"plane\""},
        {"BadHash", h + R"({"frame":60,"second":1,"hash":"XYZ"})", "2: \"hash\" is \"XYZ\""},
        {"SecondTwice",
         h + "{\"frame\":60,\"second\":1,\"hash\":\"0123456789abcdef\"}\n" +
             "{\"frame\":70,\"second\":1,\"hash\":\"0123456789abcdef\"}\n",
         "3: \"second\" is 1, not after the last hash's second 1"},
        {"AfterTheEnd", h + "{\"frame\":4,\"end\":true}\n{\"frame\":4,\"load\":1}\n",
         "3: nothing may follow the \"end\" line"},
        {"DeepNesting", h + "{\"frame\":0,\"load\":" + std::string(200, '[') + "\n",
         "2:146: nested deeper than 128 levels"},
        {"LongLine", h + "{\"frame\":0,\"why\":\"" + std::string(70000, 'x') + "\"}\n",
         "2: the line is longer than 65536 bytes"},
        {"BrokenMiddleLine", h + "{\"frame\":0,\"load\"\n{\"frame\":1,\"end\":true}\n", "2:18: syntax error"},
    };
}

TEST(Replay, ABrokenOrHostileFileGetsOneMessageNamingTheLineAndTheField) {
    for (const BadFile& bad : badFiles()) {
        ReplayFile file;
        const std::string message = ReplayFile::parse(bad.text, "bad.replay", file);
        // rfind from position 0 matches at the very start only, so the message has to begin with
        // the file's name.
        EXPECT_EQ(message.rfind("bad.replay:", 0), 0u) << bad.name << ": " << message;
        EXPECT_NE(message.find(bad.message), std::string::npos) << bad.name << ": " << message;
    }
    TempDir dir;
    ReplayFile file;
    EXPECT_NE(ReplayFile::read(dir.path.string(), file).find("it is a folder"), std::string::npos);
    EXPECT_NE(ReplayFile::read((dir.path / "none").string(), file).find("cannot open the replay"),
              std::string::npos);
    const Ran r = binrun("--replay " + (dir.path / "none").string());
    EXPECT_EQ(r.exit, 2) << r.out;
    EXPECT_NE(r.out.find("cannot replay: "), std::string::npos) << r.out;
}

// Two numbers sit on the limits: 2147483647 is the largest 32-bit int, as a touch id, and
// 18446744073709551615 the largest unsigned 64-bit seed. Playing happens inside this process, so a
// crash would bring the test down.
TEST(Replay, StrangeButWellFormedEventsArePlayedWithoutHarm) {
    // Each line passes the reader; what it asks is odd for the game (a scene that does not exist, the
    // autopilot with no truck, a finger far off, a control that is not there, the screen at 1 x 1).
    const std::string text = kHeader + "\n" + R"({"frame":0,"load":999}
{"frame":0,"load":0}
{"frame":0,"autopilot":"truck"}
{"frame":0,"autopilot":"walker"}
{"frame":1,"ui":2147483647,"phase":"up","x":1000000,"y":-1000000}
{"frame":1,"touch":0,"phase":"move","x":5,"y":5}
{"frame":2,"hold":"Nope","down":true}
{"frame":2,"screen":[1,1]}
{"frame":2,"insets":[16384,16384,16384,16384]}
{"frame":3,"lifecycle":"foreground","why":""}
{"frame":3,"seed":18446744073709551615}
{"frame":3,"releaseAll":true}
{"frame":3,"uiReleaseAll":true}
{"frame":4,"action":"NoSuchAction"}
{"dt":10,"frame":4}
{"dt":0,"frame":8}
{"frame":9,"end":true}
)";
    ReplayFile file;
    ASSERT_EQ(ReplayFile::parse(text, "odd.replay", file), "");
    const ReplayOutcome out = ReplayPlayer::play(file, test::repositorySceneOptions());
    // Nine is the frame of the end line, so play reached the end even though the two part at
    // second 1.
    EXPECT_EQ(out.frames, 9);
    // The file holds no hashes, so the replay's first second is where the two part.
    EXPECT_EQ(out.firstDivergence, 1) << out.divergence;
    EXPECT_NE(out.divergence.find("recorded not reached"), std::string::npos) << out.divergence;
}

TEST(Replay, AFileCutShortReplaysTheFramesItHolds) {
    // The fourth line stops after a comma with no line end, as when recording was interrupted. It
    // is dropped with a note instead of an error; what remains are the load and the dt, two steps,
    // and frame 3 from the dropped line does not count into frames.
    const std::string body =
        kHeader + "\n{\"frame\":0,\"load\":0}\n{\"dt\":0.5,\"frame\":0}\n{\"frame\":3,\"key\":\"up\",";
    ReplayFile file;
    ASSERT_EQ(ReplayFile::parse(body, "cut.replay", file), "");
    EXPECT_FALSE(file.ended);
    EXPECT_NE(file.note.find("cut.replay:4: the last line is cut short"), std::string::npos) << file.note;
    EXPECT_NE(file.note.find("without its \"end\" line"), std::string::npos) << file.note;
    EXPECT_EQ(file.frames, 0);
    ASSERT_EQ(file.steps.size(), 2u);
    EXPECT_EQ(file.header.progress.at("CASH"), 5);
}

}  // namespace
