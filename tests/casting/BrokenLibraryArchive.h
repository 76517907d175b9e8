#pragma once
// Program folders whose library archive cannot be read, for the tests of the messages that name
// its fault: the archive missing, or the program's own archive (written by the build beside the
// tests) cut short to half its length, as an interrupted copy leaves it. While a
// CBrokenLibraryFolder lives it is the program folder; the folder of the executable comes back
// after it.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/QnlPaths.h"
#include "tests/support/TestSupport.h"

enum class EBrokenArchive { kMissing, kCutShort };

class CBrokenLibraryFolder {
public:
    CBrokenLibraryFolder(const std::string& name, EBrokenArchive how)
    {
        const std::filesystem::path own = QnlProgramFolder() / "SurfData.bin";
        m_Folder = TestTempDir(name);
        std::filesystem::remove(m_Folder / "SurfData.bin");
        if (how == EBrokenArchive::kCutShort) {
            std::filesystem::copy_file(own, m_Folder / "SurfData.bin");
            std::filesystem::resize_file(m_Folder / "SurfData.bin", std::filesystem::file_size(own) / 2);
        }
        SetQnlProgramFolder(m_Folder);
    }
    ~CBrokenLibraryFolder() { SetQnlProgramFolder({}); }
    CBrokenLibraryFolder(const CBrokenLibraryFolder&) = delete;
    CBrokenLibraryFolder& operator=(const CBrokenLibraryFolder&) = delete;

    // The archive's path as the messages name it.
    std::string Archive() const { return (m_Folder / "SurfData.bin").string(); }
    // What the messages say of the archive: "is missing" or "is damaged (...".
    static const char* Fault(EBrokenArchive how) { return how == EBrokenArchive::kMissing ? "is missing" : "is damaged ("; }

private:
    std::filesystem::path m_Folder;
};
