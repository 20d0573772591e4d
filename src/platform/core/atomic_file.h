#pragma once
// Writing a whole file so that a reader, or the next start after a crash, sees the old file or the
// new one, never half of it: the bytes go to a file beside it, which is then renamed into place.

#include <string>

namespace binrun {

// "" when written, else what went wrong (the path named). The temporary file never stays behind.
std::string writeFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace binrun
