#pragma once
// The re-scan planner of the Velt module: from a set of scans already in the common frame, each
// with its scanner position (tilt, rotation) in its scan id, it builds a quick mesh, finds the
// holes a further scan could fill and proposes the scanner position that sees the most of one,
// takes each new scan into account and proposes again, until no usable hole is left.
//
// Sources: CVeltReScan_Holes.cpp (quick mesh, hole analysis and bookkeeping),
// CVeltReScan_Directions.cpp (visibility, direction choice and the planning steps). The tool
// dialog "Re-Scan" (tools/scanmodules/CVeltReScanDlg) owns a planner.
//
// Conventions:
// - Positions are whole degrees. Directions come from CVeltTools::TiltRotToDirection.
// - The planning steps return 0 with a new proposal, -1 when the quick mesh cannot be built
//   (or the option block has no tilt or rotation step), -2 when nothing is left to plan and,
//   for PlanNextScan only, -3 when the new scan was not taken at the proposed position.
// - Hole lists hold border polylines that the planner does not own inside the elements:
//   whoever fills a list deletes its borders before dropping it.
// - The options (tilt limits and steps, hole size and height, hit angle) are copied once, by
//   the constructor.

#include <memory>
#include <vector>

#include "core/model/CQNLBase.h"
#include "objects/CObjPtCloud.h"
#include "objects/CObjTriMesh.h"

class CQNLObject;

class CVeltReScan : public CQNLBase {
public:
    // A scanner position with what a visibility count found for it.
    class CScan {
    public:
        virtual ~CScan() = default;
        int tilt = 0, rotation = 0;
        int visible = 0;     // sample points seen from this position
        float cosine = 0.0f; // between this direction and the hole's direction
    };

    // One hole: its border polyline (not owned), the fitted plane and its assigned position.
    class HoleElement {
    public:
        virtual ~HoleElement() = default;
        float length = -1.0f; // closed length of the border (mm)
        CObjPtCloud* border = nullptr;
        int tilt = -1, rotation = -1;
        float centre[3] = {0, 0, 0};
        float normal[3] = {0, 0, 0};
        int count = 0; // times remembered (processed-hole list)
    };

    CVeltReScan();
    ~CVeltReScan() override = default;

    // ---- Quick mesh and hole analysis (CVeltReScan_Holes.cpp) --------------------------------

    // Merges, filters, samples and smooths all scans of the scan list and meshes the result
    // into the quick mesh; 0, or -1 when a step fails.
    int BuildFastMesh();
    // The holes of the quick mesh that pass the height, size, top-hole, normal-tilt and unique
    // filters, with length, border (a new cloud the caller owns), centre, normal, tilt and
    // rotation set; the bottom border of the scanned region is split off and dropped.
    void FindHoles(std::vector<HoleElement>& holes);
    // Splits the last hole of the list (the bottom border): its points below height h stay in
    // it, every run of points at or above h becomes a new hole appended to the list.
    void SplitBottomBorder(std::vector<HoleElement>& holes, float h);
    // Index of the first processed hole within 20 degrees (normal), 2 mm (centre) and 20 % of
    // its length of the hole; -1 when there is none.
    int FindProcessedHole(const HoleElement& hole) const;
    // Records the hole as processed once more.
    void RememberHole(const HoleElement& hole);
    // Adds the position to the blocked list unless it is there (values compared as stored).
    void BlockDirection(int tilt, int rotation);
    bool IsBlocked(int tilt, int rotation) const;
    // Logs "** Blocked:" and the blocked positions.
    void LogBlocked();

    // ---- Visibility, direction choice and planning steps (CVeltReScan_Directions.cpp) --------

    // Starts a planning on the scan list (not owned; later steps append new scans to it).
    int CalculateAngles(std::vector<CQNLObject*>* scans, int& tilt, int& rotation);
    // Takes the scan made at the proposal (in: the proposal; out: the next one). The planner
    // appends it to the scan list or deletes it; on -3 it does neither and the caller deletes it.
    int PlanNextScan(CObjPtCloud* scan, int& tilt, int& rotation);
    // Refuses the proposal (in) and proposes again (out).
    int SkipScan(int& tilt, int& rotation);
    // The hole analysis and the choice for the first hole that allows one; 0 or -2.
    int CalcDirection(int& tilt, int& rotation);
    // Orders the holes as a nearest-neighbour tour from the last scanner position.
    void RoughAnalysis(std::vector<HoleElement>& holes);
    // The best position around (t0, r0) within the hit angle for the points; 0 or -1.
    int EvaluateAngles(CObjPtCloud* points, int t0, int r0, int stepTilt, int stepRot, int& tilt, int& rotation);
    // The candidate seeing nearly the most points that lies closest to the hole's direction;
    // 0, or -1 (outputs untouched) when even the best sees fewer than a fifth of the points.
    int ChooseBestDirection(const std::vector<CScan>& candidates, CObjPtCloud* points, int& tilt, int& rotation);
    // Number of points seen from the position; each point's state becomes 2 (ray towards the
    // scanner blocked), 3 (second ray blocked) or 4 (seen).
    int CountVisible(CObjPtCloud* points, int tilt, int rotation);

    // The quick mesh's height range (z min, z max); false for an empty mesh.
    bool QuickMeshHeight(float& zmin, float& zmax);
    // The position held in a scan's id, snapped to the option grid (360 becomes 0).
    void SnappedPosition(const CQNLObject* scan, int& tilt, int& rotation) const;
    // Rounds to the nearest integer, halves away from zero.
    static int RoundHalfAway(double value);
    static float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

    std::vector<CScan> m_BlockedList;
    std::vector<HoleElement> m_ProcessedHoles;
    std::vector<CQNLObject*>* m_pScans = nullptr;
    CObjTriMesh m_QuickMesh;
    CObjPtCloud m_HoleBorder;
    CObjPtCloud m_HoleSample;
    float m_ViewDirection[3] = {0, 0, 0};
    float m_SecondDirection[3] = {0, 0, 0};
    float m_HoleCentre[3] = {0, 0, 0};
    float m_HoleNormal[3] = {0, 0, 0};
    int m_nMinTilt = 0, m_nMaxTilt = 0, m_nDeltaTilt = 0, m_nDeltaRot = 0;
    float m_fHoleSize = 0.0f, m_fHoleHeight = 0.0f;
    int m_nShots = 0;
    int m_nHitAngle = 0;
    int m_nPositionTolerance = 20;
    // The rotation about z by -30 degrees, row by row: a viewing direction to the second one.
    float m_SecondViewRotation[9];
    int m_nSkipRetries = 0;
    HoleElement m_CurrentHole;
    int m_nTopHoles = 0;

private:
    // The cloud of the current hole element (its border pointer).
    std::unique_ptr<CObjPtCloud> m_pCurrentHoleCloud;
    // Draws the holes into the active view's debug objects in a palette colour.
    void DrawHoles(const std::vector<HoleElement>& holes, int colour);
    // Deletes the border of hole i and erases it, the others kept in order.
    void DropHole(std::vector<HoleElement>& holes, size_t i);
    // Tilt and rotation of a hole normal; a vertical normal gives tilt 90, rotation 0.
    void NormalToPosition(const float* normal, int& tilt, int& rotation);
    // The normal-tilt clamp: a tilt below min tilt - hit angle and above -60 becomes that limit.
    int ClampedTilt(int tilt) const;
    // Whether the cloud's lowest point lies in the top quarter of the quick mesh's height.
    bool InTopQuarter(const CObjPtCloud& cloud);
    // Turns the fitted normal to the side of the quick mesh's triangles along the border.
    void TurnToMeshSide(const CObjPtCloud& border, float* normal);
    bool HasSteps() const { return m_nDeltaTilt > 0 && m_nDeltaRot > 0; }
};
