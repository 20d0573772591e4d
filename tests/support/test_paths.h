#pragma once
// Where tests write the pictures and files a person may want to look at after a run, how they read a
// file back whole, and whether a tool a test drives (xvfb-run, xdotool) is installed.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace binrun::test {

// A path in the folder of the test program (the build folder), else in the temporary folder.
inline std::filesystem::path besideTestProgram(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto exe = fs::read_symlink("/proc/self/exe", ec);
    return (ec ? fs::temp_directory_path() : exe.parent_path()) / name;
}

// The whole file as text ("" when it cannot be read).
inline std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether `tool` is a command on PATH.
inline bool onPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace binrun::test
