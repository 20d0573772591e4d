// binrun: the game. With a window it starts at scene 0 as a player would; --headless runs the same
// game with no window (CI, benchmarks, the console and the autopilot).

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>

#include "app/console.h"
#include "app/game_app.h"
#include "app/run_modes.h"

// Describes the command line, fills one RunOptions from it and hands that to runGame, whose result
// becomes the exit code. No option acts here; choosing between the modes is left to runGame.
int main(int argc, char** argv) {
    CLI::App cli{"Bin Run: drive the garbage truck through the city against the clock and collect the bins."};
    binrun::RunOptions run;
    // A reference into run, not a copy: the options bound through it (data folder, scenes,
    // platform) must reach runGame inside run.
    binrun::AppOptions& app = run.app;
    // CLI11 keeps a reference to the bound variable and writes it while parsing. An option that is
    // not given leaves the default of its struct in place.
    cli.add_flag("--headless", run.headless,
                 "run without a window (manual clock of 1/60 s a frame, never sleeps)");
    cli.add_option(
        "--frames", run.frames,
        "stop after N frames (headless default when neither --frames nor --seconds is given: 600)");
    cli.add_option("--seconds", run.seconds,
                   "stop after S seconds of game time (with --autopilot: end each run after S seconds)");
    cli.add_option("--data-dir", app.dataDir,
                   "folder of the progress record, settings and log (also BINRUN_DATA_DIR; default "
                   "$XDG_DATA_HOME/binrun, else ~/.local/share/binrun)");
    cli.add_option("--seed", run.seed, "seed of the game's random generator");
    cli.add_option("--scenes", app.scenesDir,
                   "load the scene files from this folder (for modders and tests)");
    cli.add_flag("--check-scenes", run.checkScenes,
                 "load every scene against the type registry, report every problem, exit 1 if any");
    cli.add_option("--exec", run.execFile,
                   "run console commands from FILE (- for standard input), one JSON answer a line");
    cli.add_flag("--strict", run.strict, "with --exec: exit non-zero when any command failed");
    cli.add_option(
        "--platform", app.platform,
        "pretend to run on this platform (Android, IPhonePlayer, WindowsEditor, OSXEditor, LinuxPlayer...)");
    cli.add_flag("--autopilot", run.autopilot,
                 "let the autopilot drive whole runs and print one JSON line per run");
    // The range includes both ends: 1 and 20 pass, while 0 and 21 are refused during parsing,
    // before the game starts.
    cli.add_option(
           "--level", run.level,
           "with --autopilot: the level to play, 1 to 20 (1 and 2 the garbage runs, 3-6 and 9-20 the bike "
           "pursuit, 7 and 8 on foot)")
        ->check(CLI::Range(1, 20));
    // Zero or a negative count is refused in the same way.
    cli.add_option("--runs", run.runs, "with --autopilot: how many runs")->check(CLI::PositiveNumber);
    cli.add_option("--screenshot", run.screenshot,
                   "save a screenshot (PNG) after --frames frames, then quit");
    cli.add_option("--record", run.recordFile,
                   "record the run to a replay FILE (seed, platform, every input event, a state hash each "
                   "second); an existing file is kept unless --force");
    cli.add_flag("--force", run.force, "with --record: replace the file if it exists");
    cli.add_option("--replay", run.replayFile,
                   "play a replay FILE back headless, print the state hash of each second and say where it "
                   "first differs from the recorded run (exit 1), or that none does (exit 0)");
    // This macro contains a return: on a bad argument or --help it prints the text and leaves main
    // with CLI11's exit code. The fields of run hold the user's choices only after it.
    CLI11_PARSE(cli, argc, argv);
    // The test asks whether a seed was given, not whether it is non-zero, so "--seed 0" is passed
    // on. Without the option app.seed keeps its default.
    if (run.seed) app.seed = static_cast<uint64_t>(*run.seed);
    return binrun::runGame(run);
}
