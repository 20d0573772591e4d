/*
 * Turns a path into a file's bytes: read resolves the path against a base folder, then passes it
 * to the installed reader or, with none set, to plain file reading. Base and reader sit in one
 * process-wide object, changed without a lock.
 */
#include "platform/core/game_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace binrun {

namespace {

// The platform's hook for reading its files: one per process, set at start.
struct Layer {
    std::string base;
    GameFiles::Reader reader = nullptr;
};
Layer& layer() {
    static Layer l;
    return l;
}

}  // namespace

FileRead GameFiles::readPlainFile(const std::string& fullPath) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return {"", fullPath + ": cannot be opened (" + std::strerror(errno) + ")"};
    std::ostringstream bytes;
    // An empty file sets failbit on the output stream only, so it still counts as read, with no
    // bytes.
    bytes << in.rdbuf();
    if (in.bad()) return {"", fullPath + ": cannot be read"};
    return {bytes.str(), ""};
}

std::string GameFiles::resolve(const std::string& path) {
    const std::string& base = layer().base;
    if (base.empty() || path.empty() || path[0] == '/') return path;
    return base + "/" + path;
}

FileRead GameFiles::read(const std::string& path) {
    const std::string full = resolve(path);
    return layer().reader ? layer().reader(full) : readPlainFile(full);
}

// Trailing slashes go because resolve adds its own: "data//" becomes "data". A lone "/" stays, or
// the root would turn into the empty base.
void GameFiles::setBase(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    layer().base = std::move(folder);
}

const std::string& GameFiles::base() {
    return layer().base;
}

void GameFiles::setReader(Reader reader) {
    layer().reader = reader;
}

// The test is on the text alone, so "a..b" is refused too.
bool GameFiles::staysInside(const std::string& name) {
    return !name.empty() && name.front() != '/' && name.find("..") == std::string::npos &&
           name.find('\\') == std::string::npos;
}

}  // namespace binrun
