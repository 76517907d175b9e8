#pragma once
// The generators of the library archive's entries, one per entry, each in its own source of
// this folder. Each fills an empty mesh in the part's own frame and returns 0 (-1 on failure).
// The table that names them is in CastLibraryParts.cpp.

class CObjTriMesh;

// "NormSphere.ois": the bead template, a closed sphere of radius 1 about the origin.
int MakeNormSphere(CObjTriMesh* mesh);
// "PlatteMittelTex.ois": the medium base texture tile, a periodic relief (heights in z, mm).
int MakePlateMediumTexture(CObjTriMesh* mesh);
// "PlatteGrobTex.ois": the rough base texture tile, coarser and read at three times its height.
int MakePlateRoughTexture(CObjTriMesh* mesh);
