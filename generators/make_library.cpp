// Writes our own library archive: make_library <archive path>. The entries and their
// generators are in casting/library/; the password is the one the program reads the archive
// with (the setting "LibraryArchivePassword", else the program's default).

#include <cstdio>
#include <string>

#include "casting/archive/CCastIO.h"
#include "casting/library/CCastLibraryArchiveWriter.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_library <archive path>\n");
        return 2;
    }
    std::string error;
    if (CCastLibraryArchiveWriter::Write(argv[1], CCastIO::LibraryArchivePassword(), LibraryArchiveEntries(), &error) != 0) {
        std::fprintf(stderr, "make_library: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
