/*
 * Writes the bytes to `path` plus ".new" and moves that over `path` only after a good flush, so a
 * failed write leaves the old file as it was.
 */
#include "platform/core/atomic_file.h"

#include <filesystem>
#include <fstream>

namespace binrun {

std::string writeFileAtomically(const std::string& path, const std::string& bytes) {
    namespace fs = std::filesystem;
    const std::string temp = path + ".new";
    std::error_code ec;
    {
        // The inner scope closes the stream before the rename.
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f << bytes;
        if (!f.flush()) ec = std::make_error_code(std::errc::io_error);
    }
    if (!ec) fs::rename(temp, path, ec);
    if (!ec) return "";
    std::error_code ignored;
    fs::remove(temp, ignored);
    return path + ": cannot write it (" + ec.message() + ")";
}

}  // namespace binrun
