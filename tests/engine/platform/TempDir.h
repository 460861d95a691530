/*
 * Gives a test a private scratch directory for as long as one C++ object lives.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace enginetest {

// A fresh directory under the system temp dir, removed with everything in it.
class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a mutable
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "quiz-platform-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        // The error_code overloads keep a failed cleanup from throwing out of the destructor.
        std::error_code ec;
        // A test may have taken rights away from the directory; without them its entries could not
        // be deleted.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would make two destructors remove the same directory.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace enginetest
