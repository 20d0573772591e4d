#pragma once
// JsonText: the one way the game reads a JSON file's text (scene files, build.json, settings.json,
// input.json, materials). Every fault the parser can find — bad syntax, a number too large for a
// double (1e999), nesting too deep — comes back as one message "LABEL:LINE:COL: what", never as an
// exception.

#include <nlohmann/json.hpp>
#include <string>

namespace binrun {

class JsonText {
  public:
    // Deeper than this is refused before anything walks the tree: no file of ours needs a tenth of it,
    // and code that recurses over the tree (the scene builder, codecs) stays far from the stack's end.
    static constexpr int maxDepth = 128;

    // Parses text into out; returns "" or "LABEL:LINE:COL: message".
    static std::string parse(const std::string& label, const std::string& text, nlohmann::json& out);

    // Reads the whole game file at path (through the file layer) and parses it; a missing or
    // unreadable file (or a folder) is a message too.
    // `kind` names the file in messages ("scene file").
    static std::string readFile(const std::string& path, nlohmann::json& out,
                                const std::string& kind = "file");

    // "LINE:COL" of byte offset in text (both from 1).
    static std::string lineColumn(const std::string& text, size_t offset);
};

}  // namespace binrun
