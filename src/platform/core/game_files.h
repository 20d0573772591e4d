#pragma once
// GameFiles: the one way in to the game's own files — scenes, sprites, materials, fonts, clips — each
// read whole by path. A relative path is taken under the base folder (the working directory unless
// set); an absolute one as it stands (tests, --scenes). Every read goes through one reader: plain
// C++ file reading by default (headless, tests); the desktop backend puts SDL_RWops under it, which
// on a phone reads from the app's package. Nothing here writes: the game writes only to its data
// folder (the progress record, settings, controls, log, screenshots).
//
// Base and reader are set once at start, before anything is read (main loop only).

#include <string>

namespace binrun {

struct FileRead {
    std::string bytes;
    std::string error;  // "" when read; else names the file and what went wrong
    bool ok() const { return error.empty(); }
};

class GameFiles {
  public:
    using Reader = FileRead (*)(const std::string& fullPath);

    static FileRead read(const std::string& path);
    // The path a read of `path` opens.
    static std::string resolve(const std::string& path);

    static void setBase(std::string folder);  // "" = the working directory
    static const std::string& base();
    static void setReader(Reader reader);  // nullptr = plain file reading
    static FileRead readPlainFile(const std::string& fullPath);

    // Whether a name the game's data gives for a file (a content file, a texture, a clip) stays inside
    // the folder it is looked for in: not empty, not absolute, no "..", no backslash.
    static bool staysInside(const std::string& name);
};

}  // namespace binrun
