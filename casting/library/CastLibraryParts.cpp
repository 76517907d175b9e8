/*
 * Joins the fixed parts and the teeth into the one table that pairs each archive name with its
 * generator; the row order is the archive order.
 */
#include "casting/archive/CCastLibraryFiles.h"
#include "casting/library/CCastLibraryArchiveWriter.h"
#include "casting/library/CastLibraryParts.h"

const std::vector<CCastLibraryEntry>& LibraryArchiveEntries()
{
    // Built once, on the first call; later calls return the same vector, so the reference stays
    // valid.
    static const std::vector<CCastLibraryEntry> entries = [] {
        std::vector<CCastLibraryEntry> list = {
            {"NormSphere.ois", MakeNormSphere},
            {"PlatteMittelTex.ois", MakePlateMediumTexture},
            {"PlatteGrobTex.ois", MakePlateRoughTexture},
            {RetentionElementFiles[0], MakeRetentionCylinder},
            {RetentionElementFiles[1], MakeRetentionBalls},
            {RetentionElementFiles[2], MakeRetentionRings},
        };
        const std::vector<CCastLibraryEntry> teeth = LibraryToothEntries();
        list.insert(list.end(), teeth.begin(), teeth.end());
        return list;
    }();
    return entries;
}
