// Library archive "SurfData.bin": prepared parts by file name.
#include "casting/CCastIO.h"

#include "objects/CObjTriMesh.h"
#include "platform/CQNLProfile.h"
#include "platform/CQNLZipArchive.h"
#include "platform/QnlPaths.h"

std::string CCastIO::LibraryArchivePassword()
{
    // The default serves as the fallback for a missing setting; the next line applies it again
    // when the setting exists but is empty.
    std::string password = QnlProfile().GetProfileString("Settings", "LibraryArchivePassword", kDefaultLibraryPassword);
    return password.empty() ? std::string(kDefaultLibraryPassword) : password;
}

std::string CCastIO::LibraryArchivePath()
{
    // Built from the program folder, not from the order folder that holds the order archives.
    return (QnlProgramFolder() / "SurfData.bin").string();
}

int CCastIO::LoadLibraryPart(const std::string&, CObjTriMesh*) { return -1; }
int CCastIO::ReadOisPart(CQNLZipReader&, size_t, uint64_t, CObjTriMesh*) { return -1; }
int CCastIO::ReadLitPart(CQNLZipReader&, size_t, uint64_t, CObjTriMesh*) { return -1; }
