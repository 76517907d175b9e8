#pragma once
// Offset tables of a coping shape mesh: one float per vertex in vertex order, the distance by
// which the vertex moves inwards against its normal (negative: outwards). The coping commands
// negate a table and offset the coping with CVorlo_Tools::OffsetAndClip.
//
// Tables built here:
// - check-anatomic: zero, then limited against an offset coping (CheckWallThickness), so that
//   vertices inside the offset coping are pushed out onto it;
// - fully reduced: one value per tooth region (CVorlo_FindRedArea::ClassifyRegions), smoothed
//   across the region borders, optionally limited;
// - partly reduced: one distance inside the area a transition curve encloses, with a rounded
//   edge, optionally limited;
// - region map: the region codes 1 .. 6 as floats.
// Results: 0 or a count on success, -1 on failure. The table commands live in commands/coping/.

#include <filesystem>
#include <vector>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

// The values the fully reduced table gives each region, and the tooth axes they refer to.
struct CVorlo_RegionValues {
    float buccal = 0.1f, mesial = 0.3f, occlusal = 0.5f, distal = 0.2f, oral = 0.0f, apical = 0.4f;
};

// How the fully reduced table is smoothed (the coping options).
struct CVorlo_TableSmoothing {
    int iterations = 0;
    float radius = 1.0f;
    bool maxAveraging = false; // a mean below the value moves it only a fifth of the way
};

class CVorlo_OffsetTable : public CQNLBase {
public:
    ~CVorlo_OffsetTable() override = default;

    // ---- Tables (CVorlo_OffsetTable.cpp) ------------------------------------------------------

    // Zero table limited against the offset coping: the count of changed entries.
    int BuildCheckAnatomicTable(CObjTriMesh* coping, CObjTriMesh* offsetCoping, std::vector<float>& table);
    // Region values (or, regionsOnly, the region codes) per vertex, smoothed with the options
    // and limited against the offset coping when one is given: the limit's count, or 0;
    // kQnlStopped when ESC stopped the smoothing.
    int CalcFullyReducedTable(std::vector<float>& table, const float* buccal, const float* mesial,
                              const float* occlusal, const CVorlo_RegionValues& values, CObjTriMesh* coping,
                              CObjTriMesh* offsetCoping, bool regionsOnly);
    // The distance inside the curve's area, its edge rounded over 0.5 mm, limited against the
    // offset coping when one is given: the limit's count or 0; -1 when the area fill fails.
    int CalcPartlyReducedTable(std::vector<float>& table, CObjTriMesh* coping, CObjTriMesh* offsetCoping,
                               CObjPtCloud* curve, float distance);
    // Sets the value on every grid vertex inside the transition curve and on its exact points;
    // -1 when the curve points outside the grid (entries set so far stay set).
    int FillReductionArea(CObjTriMesh* coping, CObjPtCloud* curve, std::vector<float>& table, float value);
    // The rings (rounded, ascending) at which the closed curve crosses the meridian.
    int FindCurveCrossings(CObjTriMesh* coping, int meridian, CObjPtCloud* curve, std::vector<int>& rings);
    // iterations passes over the vertices' neighbourhoods within radius: with cap >= 0 the
    // rounded edge of a partly reduced area, else plain averaging (see m_Smoothing). More than
    // one pass moves the bar; ESC stops them with kQnlStopped and the table untouched.
    int SmoothDistances(std::vector<float>& table, CObjTriMesh* coping, int iterations, float radius, float cap);

    // ---- Wall thickness (CVorlo_OffsetTable_Wall.cpp) -----------------------------------------

    // Limits the table so that the shape does not cut into the reference: the last ring gets
    // 0, a vertex inside the reference (within 3 mm along its normal) at most minus that
    // distance, any other at most its distance to the reference behind it. Returns the number
    // of limited plus inverse points. The bar follows the vertices (an ESC is left to the
    // caller's watch).
    int CheckWallThickness(std::vector<float>& table, CObjTriMesh* shape, CObjTriMesh* reference);

    // ---- Files (CVorlo_OffsetTable_Files.cpp) -------------------------------------------------

    // The table in meridian order: meridian by meridian, the entries of its vertices from the
    // pole outwards (R per meridian); stops at a meridian that cannot be walked.
    void ToMeridianOrder(CObjTriMesh* coping, const std::vector<float>& table, std::vector<float>& out);
    // Writes "offsettable.ost" (little-endian doubles) and "offsettable.otd" ("%.5f" lines,
    // CR LF) into the folder, each replaced in one step; -1 when a file cannot be written
    // (nothing is written when the first one fails).
    int WriteTableFiles(CObjTriMesh* coping, const std::vector<float>& table, const std::filesystem::path& folder);

    // ---- Dialog steps and table commands (commands/coping/CVorlo_OffsetTable_Commands.cpp) -----

    // The fully reduced table with the values asked in dialog 418 (a region map asks nothing),
    // the tooth axes read from the view: 0, -1 after Cancel or a failure, or kQnlStopped when
    // ESC stopped the smoothing.
    int BuildFullyReducedTable(CObjTriMesh* coping, CObjTriMesh* offsetCoping, std::vector<float>& table,
                               bool regionsOnly);
    // The partly reduced table; a negative distance is asked in dialog 419 (0.3 preset): 0, or
    // -2 after Cancel, -1 after a failure.
    int BuildPartlyReducedTable(CObjTriMesh* coping, CObjTriMesh* offsetCoping, CObjPtCloud* curve,
                                std::vector<float>& table, float distance);
    // Table commands: the table is written to the data folder's table files and shown as
    // colours on the coping (dialog 367); no document object changes. Check Anatomic Coping
    // Table (33375); Fully Reduced Coping Table (33376, 33378) and Find Fully Reducing Areas
    // (33396, regionsOnly); Partly Reduced Coping Table (33377, 33379). The offset coping may
    // be null.
    void ShowCheckAnatomicTable(CObjTriMesh* coping, CObjTriMesh* offsetCoping);
    void ShowFullyReducedTable(CObjTriMesh* coping, CQNLObject* offsetCoping, bool regionsOnly);
    void ShowPartlyReducedTable(CObjTriMesh* coping, CQNLObject* offsetCoping, CObjPtCloud* curve);

    // Smoothing of the fully reduced table; the commands set it from the coping options.
    CVorlo_TableSmoothing m_Smoothing;
};
