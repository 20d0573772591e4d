#include "platform/core/json_text.h"

#include "platform/core/game_files.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <type_traits>

namespace binrun {

namespace {

using json = nlohmann::json;

// The parser's DOM builder, with the fault's position kept: nlohmann's own exceptions for an
// overflowing number carry no position, and its DOM builder forgets it.
class Sax {
  public:
    explicit Sax(json& out) : dom_(out, false) {}
    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return dom_.number_float(v, s); }
    bool string(json::string_t& v) { return dom_.string(v); }
    bool binary(json::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) { return deeper() && dom_.start_object(n); }
    bool key(json::string_t& v) { return dom_.key(v); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return deeper() && dom_.start_array(n); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        // The parser stands just past the character it stopped at; a number too large is pointed at
        // from its start.
        if constexpr (std::is_same_v<Exception, json::parse_error>)
            position_ = position > 0 ? position - 1 : 0;
        else
            position_ = position >= token.size() ? position - token.size() : 0;
        message_ = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: what" -> "syntax error:
        // what" (the position is stated by us); "[json.exception.out_of_range.406] what" -> "what".
        const size_t parseError = message_.find("parse error");
        const size_t colon = message_.find(": ", parseError == std::string::npos ? 0 : parseError);
        if (parseError != std::string::npos && colon != std::string::npos)
            message_ = "syntax error: " + message_.substr(colon + 2);
        else if (const size_t bracket = message_.find("] "); bracket != std::string::npos)
            message_ = message_.substr(bracket + 2);
        return false;
    }

    bool tooDeep = false;
    std::size_t position_ = 0;
    std::string message_;

  private:
    bool deeper() {
        if (++depth_ <= JsonText::maxDepth) return true;
        tooDeep = true;
        return false;
    }
    nlohmann::detail::json_sax_dom_parser<json> dom_;
    int depth_ = 0;
};

// Byte offset of the first bracket that opens level maxDepth + 1, outside strings.
size_t tooDeepAt(const std::string& text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > JsonText::maxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return 0;
}

}  // namespace

std::string JsonText::lineColumn(const std::string& text, size_t offset) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return std::to_string(line) + ":" + std::to_string(col);
}

std::string JsonText::parse(const std::string& label, const std::string& text, json& out) {
    json doc;
    Sax sax(doc);
    bool ok = false;
    try {
        ok = json::sax_parse(text, &sax);
    } catch (const json::exception& e) {  // not expected with a handler that never throws; still a value
        return label + ": " + e.what();
    }
    if (ok) {
        out = std::move(doc);
        return "";
    }
    if (sax.tooDeep)
        return label + ":" + lineColumn(text, tooDeepAt(text)) + ": nested deeper than " +
               std::to_string(maxDepth) + " levels";
    return label + ":" + lineColumn(text, sax.position_) + ": " + sax.message_;
}

std::string JsonText::readFile(const std::string& path, json& out, const std::string& kind) {
    std::error_code ec;
    if (std::filesystem::is_directory(GameFiles::resolve(path), ec))
        return path + ": cannot open the " + kind + ": it is a folder";
    const FileRead file = GameFiles::read(path);
    if (!file.ok()) return path + ": cannot open the " + kind + " (" + file.error + ")";
    return parse(path, file.bytes, out);
}

}  // namespace binrun
