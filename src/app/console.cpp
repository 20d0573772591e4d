/*
 * Turns a line of text into a command call and its result into one JSON answer. run trims the
 * line, takes the name off the front, has split cut the rest into words, and calls the handler
 * stored by add. runScript feeds it lines until the input ends or quit_ is set. The parse
 * functions at the end are the shared word checks of the command handlers.
 */
#include "app/console.h"

#include <chrono>
#include <cmath>
#include <iostream>

#include "app/commands/commands.h"

namespace binrun {

// Joins the words with single spaces, so quotes and the original spacing are lost; rawRest keeps
// them.
std::string ConsoleArgs::rest(size_t from) const {
    std::string out;
    for (size_t i = from; i < words.size(); ++i) out += (i > from ? " " : "") + words[i];
    return out;
}

// starts holds one offset into raw for each word, so it must come from splitting that same raw
// text.
std::string ConsoleArgs::rawRest(size_t from) const {
    return from < starts.size() ? raw.substr(starts[from]) : "";
}

// A quote marks a word as begun, so "" yields an empty word. For a "b c" the words are a and b c,
// with starts 0 and 2, the second pointing at the quote. An unclosed quote runs to the end.
std::vector<std::string> Console::split(const std::string& text, std::vector<size_t>* starts) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool space = !quoted && (c == ' ' || c == '\t');
        if (!space && !any && starts) starts->push_back(i);
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (space) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) out.push_back(cur);
    return out;
}

Console::Console(GameApp& app) : app_(app) {
    addConsoleCommands(*this);
}

void Console::add(const std::string& name, const std::string& usage, Handler handler) {
    // A name added twice keeps the later handler.
    commands_[name] = {usage, std::move(handler)};
}

void Console::add(const std::string& name, const std::string& usage, CommandFunction command) {
    // The handler holds this, so the Console must stay at its address while its commands are in
    // use.
    add(name, usage, Handler([this, command](const ConsoleArgs& a) { return command(*this, a); }));
}

json Console::help() const {
    json out = json::array();
    for (const auto& [name, c] : commands_) out.push_back(c.usage);
    return out;
}

json Console::run(const std::string& lineIn) {
    std::string line = lineIn;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    // Blank lines and # comments answer null, which runScript skips.
    if (start == std::string::npos || line[start] == '#') return json();
    line = line.substr(start);

    const auto t0 = std::chrono::steady_clock::now();
    const size_t sp = line.find(' ');
    const std::string name = line.substr(0, sp);
    ConsoleArgs args;
    args.raw = sp == std::string::npos ? "" : line.substr(sp + 1);
    args.words = split(args.raw, &args.starts);

    ConsoleResult result;
    auto it = commands_.find(name);
    if (it == commands_.end()) {
        result = ConsoleResult::fail("unknown command \"" + name + "\" (try \"help\")");
    } else {
        // A standard exception becomes an error answer, so one failing command does not end the
        // script.
        try {
            result = it->second.handler(args);
        } catch (const std::exception& e) {
            result = ConsoleResult::fail(std::string("command failed: ") + e.what());
        }
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    json answer = {{"cmd", line}};
    if (result.error.empty())
        answer["value"] = result.value;
    else
        answer["error"] = result.error;
    // Milliseconds to three decimals: 1.23456 becomes 1.235.
    answer["ms"] = std::round(ms * 1000.0) / 1000.0;
    return answer;
}

int Console::runScript(std::istream& in, std::ostream& out) {
    int failed = 0;
    std::string line;
    // quit_ is tested before reading, so no line after the quitting one is consumed.
    while (!quit_ && std::getline(in, line)) {
        json answer = run(line);
        if (answer.is_null()) continue;
        if (answer.contains("error")) ++failed;
        // The replace handler keeps invalid UTF-8 from throwing here.
        out << answer.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
        out.flush();
    }
    return failed;
}

bool parseInteger(const std::string& word, long long& out) {
    try {
        size_t used = 0;
        out = std::stoll(word, &used);
        // Refuses trailing text: "12px" uses 2 of 4 characters. out is then already 12, so callers
        // must heed the result.
        return used == word.size();
    } catch (const std::exception&) {
        return false;
    }
}

bool parseNumber(const std::string& word, double& out) {
    try {
        size_t used = 0;
        out = std::stod(word, &used);
        // stod accepts "inf" and "nan"; isfinite turns them away.
        return used == word.size() && std::isfinite(out);
    } catch (const std::exception&) {
        return false;
    }
}

bool parseDownUp(const std::string& word, bool& down) {
    down = word == "down";
    return down || word == "up";
}

json parseValue(const std::string& text) {
    try {
        // 5 becomes a number and true a boolean.
        return json::parse(text);
    } catch (const std::exception&) {
        return text;  // a bare word is a string
    }
}

}  // namespace binrun
