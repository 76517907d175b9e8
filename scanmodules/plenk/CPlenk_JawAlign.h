#pragma once
// Alignment of separately scanned stumps into the scans of their jaw. An alignment file names,
// for every stump, where it stands in the jaw scans (global x, y) and where it stands in the
// stump scans once they are matched together (fine x, y). Each stump is cut out of the stump
// scans around its fine position, put onto the jaw by the highest points near the two positions,
// turned about the vertical axis to the best fit and refined by a best-fit registration.
// Commands 33392 ("Jaw Align Scans") and 33391 ("Jaw Alignment", with CPlenk_Main) live in
// commands/scanmodules.
//
// Alignment entry: four floats per stump in file order: global x, global y, fine x, fine y.
// Scan id: during the alignment every cloud of the working list carries its index in the list
// (jaw scans first), a cut-out stump part carries -1.

#include <string>
#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CQNLObject;

class CPlenk_JawAlign : public CQNLBase {
public:
    CPlenk_JawAlign() = default;
    ~CPlenk_JawAlign() override = default;

    // The stump radius the commands cut with (mm).
    static constexpr float kStumpRadius = 15.0f;

    // Asks for an ".aln" file in the data folder and reads it. 0, or -1 when the user cancels
    // or the file does not hold a complete alignment.
    int ReadAlignmentInfo(std::vector<float>& entries);
    // Reads an ".aln" file (INI text: section "General" key "NumObj", sections "Object1" ..
    // with "GlobalX", "GlobalY", "FineX", "FineY"; names ignore case, values are trimmed and
    // cut to 511 characters). 0; -1 for a missing file, a missing, empty, non-numeric or
    // negative "NumObj", or the first missing, empty or non-numeric key of a listed object.
    // The entries grow section by section, so a huge "NumObj" fails at its first missing
    // section without reserving room for it. Each silent end is logged.
    int ReadAlignmentFile(const std::string& path, std::vector<float>& entries);

    // The highest point (largest z, the first of equal ones, strictly above the cloud's lowest
    // box z) within 5 average point distances of the vertical line through (x, y); axis (0,0,1).
    // 0, or -1 when no point qualifies.
    int FindTopPoint(CObjPtCloud* cloud, float x, float y, float* point, float* axis);
    // out := the largest connected part (region growing, 2 x the stump clouds' mean average
    // point distance) of the stump clouds' points inside the vertical cylinder of the radius
    // about (fx, fy); its scan id -1. Logs "Split Stumpscan: %d parts\n". 0; -1 when no point
    // lies inside the cylinder.
    int SplitStumpScan(const std::vector<CObjPtCloud*>& stumps, CObjPtCloud* out, float fx, float fy, float radius);
    // Moves the stump part onto the jaw: pre-registration by turns about the jaw's axis through
    // its point, then a best fit in two levels. 0, or the registration's negative result.
    int RegisterStump(CObjPtCloud* jaw, CObjPtCloud* stump, const float* jawPoint, const float* stumpPoint,
                      const float* jawAxis, const float* stumpAxis);
    // Matches the jaw clouds (the first m of the list) and the stump clouds among themselves,
    // moves them in place, and replaces the stump clouds in the list by one cut-out, registered
    // stump part per entry (the list's stump clouds are deleted). 0 or -1; on -1 the list holds
    // the clouds it held (moved or not) and no stump part.
    int AlignStumps(std::vector<CObjPtCloud*>& clouds, const std::vector<float>& entries, int jawCount, float radius);
    // Copies of the point clouds of the jaw scans, then of the stump scans, in selection order;
    // jawCount := the number of jaw copies. The caller owns the copies.
    static std::vector<CObjPtCloud*> CopyScans(const std::vector<CQNLObject*>& jawScans,
                                               const std::vector<CQNLObject*>& stumpScans, int& jawCount);
    // Moves every cloud in place (12 floats per cloud: rotation column by column, translation).
    static void ApplyTransforms(const std::vector<CObjPtCloud*>& clouds, const float* transforms);

    // Command 33392 "Jaw Align Scans".
    void JawAlignScans(const std::vector<CQNLObject*>& jawScans, const std::vector<CQNLObject*>& stumpScans);

private:
    int MatchInPlace(const std::vector<CObjPtCloud*>& clouds);
};
