// A folder of the caller's own under the system temporary folder
// (std::filesystem::temp_directory_path, so $TMPDIR when set), named by
// mkdtemp so that no other run or test takes the same one, and removed with
// everything in it when the object goes. Tests and benchmarks keep their
// scratch files in one.
#pragma once
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace testsupport {

class TempDir {
public:
    // Makes "<temporary folder>/<stem>-XXXXXX"; throws filesystem_error when
    // it cannot (a test then fails with the reason).
    explicit TempDir(std::string_view stem = "zentrik") {
        std::string pattern = (std::filesystem::temp_directory_path() / stem).string() + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::filesystem::filesystem_error("cannot make a temporary folder", pattern,
                                                    std::error_code(errno, std::generic_category()));
        m_path = pattern;
    }
    ~TempDir() {
        if (m_keep) return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    operator const std::filesystem::path&() const { return m_path; }
    std::string String() const { return m_path.string(); }
    const char* c_str() const { return m_path.c_str(); }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return m_path / name; }

    // Leaves the folder on disk when the object goes, to be looked at.
    void Keep() { m_keep = true; }

private:
    std::filesystem::path m_path;
    bool m_keep = false;
};

}  // namespace testsupport
