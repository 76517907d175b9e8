#pragma once
// Plates that lie on the model: the upper base (per-vertex thickness, an optional relief
// texture on top, and a rim that comes down to a thin edge over its last millimetre) and, with
// a uniform thickness and no texture, the occlusal rest.
//
// The model surface inside a border is cut out as a patch (a second cut with the other
// orientation takes a skeleton hole out of a patch), the patch is thickened into the top
// surface, the top gets its texture and rim profile and is joined to the patch into one closed
// plate. Operations return 0 on success and -1 on failure and show no messages. Lengths in mm.
//
// Sources: CCastOKBase.cpp (cut, plate, one-call base), CCastOKBase_Texture.cpp (texture,
// rim profile, seam).

#include <string>
#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

class CCastOKBase : public CQNLBase {
public:
    // Texture kinds as the upper-base dialog lists them; any other kind is plain.
    enum { kWithoutTexture = 0, kBaseFine = 1, kBaseMedium = 2, kBaseRough = 3 };
    // The relief of a fine texture reaches this far up and down.
    static constexpr float kFineAmplitude = 0.03f;
    // The rim profile runs over this band.
    static constexpr float kRimBand = 1.0f;

    CCastOKBase() = default;
    ~CCastOKBase() override = default;

    // patch = the model inside the border. Flag 0 cuts with the border turned counter-clockwise
    // in x-y (the inside of a base border), flag 1 with it turned clockwise, which keeps the
    // part outside a skeleton border when the patch is passed as the model. The border is not
    // changed.
    int CutBasePatch(CObjTriMesh* model, CObjPtCloud* border, CObjTriMesh* patch, unsigned char flag);
    // out = the closed plate on the base: the top at the per-vertex thickness (one entry per
    // base vertex), textured, its rim down to a quarter of the mean thickness, joined to the
    // base along the longest border (clip mode 1) or along every border (0, a base with a
    // skeleton hole).
    int BuildPlate(CObjTriMesh* base, const std::vector<float>& thickness, unsigned char clipMode, int texture,
                   CObjTriMesh* out);
    // A plate of uniform thickness without texture on the patch inside the border, the patch
    // first lifted by offset when that is more than 0.001.
    int CreateBase(CObjTriMesh* model, CObjPtCloud* border, float thickness, float offset, CObjTriMesh* out);

    // ---- Steps of BuildPlate (CCastOKBase_Texture.cpp) ----------------------------------------

    // out = the top subdivided to 0.2 mm and offset by the texture and rim profile; c is the
    // rim height.
    int ApplyTexture(CObjTriMesh* base, CObjTriMesh* top, int texture, unsigned char clipMode, float c,
                     CObjTriMesh* out);
    // One pseudo-random offset in [-0.03, 0.03] per vertex.
    void RandomTexture(CObjTriMesh* mesh, std::vector<float>& offsets);
    // The tile's height (x scale) under every vertex, the tile repeated over x-y; 0 where the
    // tile is missed, everywhere when the tile has no x or y extent.
    void SampleTexture(CObjTriMesh* mesh, CObjTriMesh* tile, std::vector<float>& offsets, float scale);
    // Within 1 mm of the work mesh's border the offsets take the rim profile that brings the top
    // down to height c above the base at the border, vertically there and level at 1 mm.
    void EdgeProfileOffsets(CObjTriMesh* base, CObjTriMesh* work, float c, std::vector<float>& offsets);
    // Smooths the plate's vertices on the textured top's border (3 passes on the surface).
    void SmoothSeam(CObjTriMesh* top, CObjTriMesh* plate);
    // A closed plate whose surface crosses itself (where the rim of a narrow ring folds over)
    // gets the crossing removed and its hole closed, when that leaves a sound mesh.
    void RepairCrossings(CObjTriMesh* plate);

    // The library tile of a texture kind ("PlatteMittelTex.ois", "PlatteGrobTex.ois"), else
    // empty; and its height scale.
    static std::string TileName(int texture);
    static float TileScale(int texture);
    // Why the last BuildPlate (ApplyTexture) failed when its texture tile could not be read
    // from the library archive (CCastIO::m_LibraryFault); empty otherwise.
    std::string m_LibraryFault;

private:
    // out = the surface offset by the per-vertex distances (one per source vertex), clipped
    // at its border by the clip mode; 0, or -1 (also for an empty result).
    static int OffsetBy(CObjTriMesh* source, const std::vector<float>& distances, float resolution,
                        unsigned char clipMode, CObjTriMesh* out);
};
