#pragma once
// Tool box of the Velt module: the transform files that place a scan in the common frame, the
// scanner positions (tilt and rotation in whole degrees) and their viewing directions, and the
// pre-registration command that moves scans by a transform file.
//
// The cloud tools (CVeltTools_Cloud.cpp) cut, merge and sample scans and give grid scans their
// weights and normals; the point state is the point's weight once a scan has normals (1 at a
// border, 100 inside, or a confidence 0 to 100). Their commands live in
// commands/scanmodules/CVeltTools_CloudCommands.cpp.
//
// Transforms are p' = R p + t with R nine floats row by row and t three floats. A scan's
// position is kept in its scan id as rotation x 65536 + (tilt & 0xFFFF).
//
// Files:
// - "*.bin": twelve little-endian float32, the rotation column by column, then t; bytes after
//   the 48th are ignored.
// - ".RxT" (text): line 1 a translation u, line 2 ignored, lines 3 to 5 the columns of a
//   rotation M, three numbers each. Its frame has the x axis mirrored and applies u before M:
//   with S = diag(-1, 1, 1), R = S M S and t = S M u.
// The automatic ".RxT" of a scan is the data folder's file named after the scan with
// ".5d.RxT" (the letters' case does not matter).
//
// Operations return 0, or -1 on failure; a cancelled file dialog is a failure without a
// message, a file that cannot be read shows "Error loading trafoparams" (with the file and the
// reason when the file opens but holds no transform). The command body
// (PreRegistrate) is in commands/scanmodules.

#include <string>
#include <vector>

#include "core/math/QnlSizeProduct.h"
#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CQNLObject;

class CVeltTools : public CQNLBase {
public:
    CVeltTools() = default;
    ~CVeltTools() override = default;

    // Asks for a "*.bin" transform ("Import Trafo") in the data folder and reads it.
    int ImportTrafo(float* t, float* R);
    // Reads the ".RxT" transform of the scan: automatically the data folder's file named after
    // the scan (a name with a folder part is refused as unreadable), else the file the user
    // picks ("Read trafoparams for " + name).
    int ReadTrafoParams(const std::string& scanName, float* t, float* R, bool automatic);

    // The file readers behind the two: -1 with the message "Error loading trafoparams" when the
    // file cannot be opened; -1 without a message (the log names the file and the line) when a
    // ".RxT" line is missing or gives fewer than three numbers. Both refuse a "*.bin" shorter
    // than 48 bytes and a transform whose values are not all finite or whose matrix is no
    // rotation (QnlTakeRotation: orthonormal within 1e-3 or within the rounding of its digits,
    // determinant +1) with "Error loading trafoparams from <file>: <reason>" in the message and
    // the log. The outputs are written only on success.
    int ReadBinaryTrafo(const std::string& path, float* t, float* R);
    int ReadTextTrafo(const std::string& path, float* t, float* R);
    // The data folder's ".RxT" path of the scan: an existing file whose name matches
    // name + ".5d.RxT" in any case, else that name as it is.
    static std::string TrafoParamsPath(const std::string& folder, const std::string& scanName);

    // The unit viewing direction (cos rot, -sin rot, sin tilt) / length of the position; the
    // normalisation's result (0).
    int TiltRotToDirection(int tilt, int rotation, float* direction);
    // The position of a unit direction: rotation from its horizontal part (clockwise from +x
    // seen from above, 0 .. 359), tilt its elevation, both rounded half away from zero. -1 with
    // the outputs unwritten when the direction has no horizontal part or is not a finite vector.
    int DirectionToTiltRot(const float* direction, int& tilt, int& rotation);
    // DirectionToTiltRot of the image of the z axis (third column of R); always 0, the outputs
    // unwritten when that column is vertical.
    int TrafoToTiltRot(const float* R, int& tilt, int& rotation);
    // The scan id that holds the position, and the position held in a scan id.
    static int PackPosition(int tilt, int rotation) { return QnlPackGridPosition(tilt & 0xFFFF, rotation); }
    static void UnpackPosition(int scanId, int& tilt, int& rotation);

    // Commands 33145 and 33162: each selected point list or mesh in turn is moved by a "*.bin"
    // transform the user picks for it, replacing the source (undo step "Pre-Registration",
    // group "Pre-Registrated", the source's display mode) with its position in the scan id.
    // A cancelled or failed file ends the loop; the objects moved so far stay moved. A file of
    // the identity leaves its scan as it is and says so.
    void PreRegistrate(const std::vector<CQNLObject*>& selection);

    // ---- Cloud tools: 0 on success, -1 on failure; the destination is new and empty ----------
    // The points within radius r of the vertical axis (at r included) and above z = zb (on the
    // plane excluded), in source order; scan id and average point distance taken over.
    int SegmentCloud(CObjPtCloud* source, CObjPtCloud* destination, float zb, float r);
    // One weighted mean (state = weight) per not yet visited point's radius set over all
    // clouds; -1 when no set has a positive weight sum (the merged cloud would be empty).
    int MergeClouds(const std::vector<CObjPtCloud*>& clouds, CObjPtCloud* destination, float radius);
    // One plain mean per not yet visited point's radius set.
    int SampleByRadius(CObjPtCloud* source, CObjPtCloud* destination, float radius);
    // Border weight of every grid point in its normal's x (1 where the square of n pixels
    // around it is not full, else 100; y = z = 0); -1 without a pixel grid.
    int MarkBorderPoints(CObjPtCloud* source, CObjPtCloud* destination, int n);
    // Grid normals (smoothed over 3.5 average point distances), the border weight read from
    // the normal's x into the state; points without a normal dropped. -1 without a pixel grid
    // or without any normal.
    int CalcScanNormals(CObjPtCloud* source, CObjPtCloud* destination);
    // Normals from local plane fits, turned to the view, and the confidence 100 facing the
    // view down to 0 seen edge-on as state.
    int CalcFakeScanData(CObjPtCloud* source, CObjPtCloud* destination, float radius, const float* view);
    // HC Laplacian smoothing whose points move only along their source normals, at most the
    // limit; normals and weights become neighbourhood means. 0, or kQnlStopped after ESC.
    int SmoothScanCloud(CObjPtCloud* source, CObjPtCloud* destination, float radius, int iterations, float limit);

    // Cloud tool commands (the selected objects).
    void ClipMesh(const std::vector<CQNLObject*>& selection);
    void SegmentScans(const std::vector<CQNLObject*>& selection);
    void MergeScans(const std::vector<CQNLObject*>& selection);
    void SampleCloud(const std::vector<CQNLObject*>& selection);
    void FilterBorders(const std::vector<CQNLObject*>& selection);
    void PrepareClouds(const std::vector<CQNLObject*>& selection);
    void PrepareFakeScans(const std::vector<CQNLObject*>& selection);
    void SmoothCloud(const std::vector<CQNLObject*>& selection);
};
