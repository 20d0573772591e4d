#pragma once
// The developer console: one command a line, one JSON answer a line.
//
//   {"cmd": "prefs CASH", "value": 120, "ms": 0.01}
//   {"cmd": "frobnicate", "error": "unknown command \"frobnicate\"", "ms": 0.0}
//
// Arguments are separated by spaces; "double quotes" keep spaces inside one argument. A bad command
// is an error answer, never a crash. Each area's commands (core, input, ui, render, autopilot) live
// in src/app/commands/, one function a command, and read their words with the parsers below.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace binrun {

class GameApp;
using json = nlohmann::json;

struct ConsoleArgs {
    std::vector<std::string> words;       // after the command name
    std::string rest(size_t from) const;  // the words from `from` on, joined by single spaces
    // The line from word `from` on as typed, quotes kept: where a JSON value is read.
    std::string rawRest(size_t from) const;
    std::string raw;             // the line after the command name, as typed
    std::vector<size_t> starts;  // where each word begins in `raw`
};

// The console's one way to read a word: a whole integer, a finite number, or a JSON value (a bare
// word that is not JSON is a string). False when the word is not all number.
bool parseInteger(const std::string& word, long long& out);
bool parseNumber(const std::string& word, double& out);
json parseValue(const std::string& text);
bool parseDownUp(const std::string& word, bool& down);  // "down" or "up"

// A command's result: a value, or an error message.
struct ConsoleResult {
    json value;
    std::string error;
    static ConsoleResult fail(std::string message) { return {json(), std::move(message)}; }
};

class Console {
  public:
    using Handler = std::function<ConsoleResult(const ConsoleArgs&)>;
    using CommandFunction = ConsoleResult (*)(Console& console, const ConsoleArgs& args);

    explicit Console(GameApp& app);

    void add(const std::string& name, const std::string& usage, Handler handler);
    void add(const std::string& name, const std::string& usage, CommandFunction command);
    // Runs one line; empty lines and # comments give no answer (nullopt-like: an empty json).
    json run(const std::string& line);
    // Runs a whole script (a file, or "-" for standard input), writing answers to `out`.
    // Returns the number of failed commands.
    int runScript(std::istream& in, std::ostream& out);
    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }

    GameApp& app() { return app_; }
    json help() const;

    // The words of a line; a quoted stretch is one word, its quotes taken off. With `starts`, where
    // each word begins in `text`.
    static std::vector<std::string> split(const std::string& text, std::vector<size_t>* starts = nullptr);

  private:
    struct Command {
        std::string usage;
        Handler handler;
    };
    GameApp& app_;
    std::map<std::string, Command> commands_;
    bool quit_ = false;
};

}  // namespace binrun
