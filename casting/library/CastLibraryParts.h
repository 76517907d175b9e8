#pragma once
// The generators of the library archive's entries, one per entry, each in its own source of
// this folder. Each fills an empty mesh in the part's own frame and returns 0 (-1 on failure).
// The table that names them is in CastLibraryParts.cpp.

#include <vector>

class CObjTriMesh;
struct CCastLibraryEntry;

// "NormSphere.ois": the bead template, a closed sphere of radius 1 about the origin.
int MakeNormSphere(CObjTriMesh* mesh);
// "PlatteMittelTex.ois": the medium base texture tile, a periodic relief (heights in z, mm).
int MakePlateMediumTexture(CObjTriMesh* mesh);
// "PlatteGrobTex.ois": the rough base texture tile, coarser and read at three times its height.
int MakePlateRoughTexture(CObjTriMesh* mesh);
// "Mero_RetCyl.ois", "Mero_RetBalls.ois", "Mero_RetRings.ois": the retention elements, closed
// surfaces of revolution standing on z = 0 (a cylinder, balls on a stem, rings on a stem).
int MakeRetentionCylinder(CObjTriMesh* mesh);
int MakeRetentionBalls(CObjTriMesh* mesh);
int MakeRetentionRings(CObjTriMesh* mesh);
// The library tooth of the "Tooth:" list index (0 = "11" ... 27 = "47"), closed, labelled.
int MakeLibraryTooth(int index, CObjTriMesh* mesh);
// The 28 tooth entries under the names of LibraryToothFiles, in that order.
std::vector<CCastLibraryEntry> LibraryToothEntries();
