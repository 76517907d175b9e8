#include "casting/library/CCastLibraryArchiveWriter.h"
#include "casting/library/CastLibraryParts.h"

const std::vector<CCastLibraryEntry>& LibraryArchiveEntries()
{
    static const std::vector<CCastLibraryEntry> entries = {
        {"NormSphere.ois", MakeNormSphere},
        {"PlatteMittelTex.ois", MakePlateMediumTexture},
        {"PlatteGrobTex.ois", MakePlateRoughTexture},
    };
    return entries;
}
