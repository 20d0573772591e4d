#pragma once
// Where tests write the pictures and files a person may want to look at after a run.

#include <filesystem>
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

}  // namespace binrun::test
