#pragma once
// The model-preparation commands after the insertion direction. Block Out (33617) fills the
// undercuts of the oriented "WorkModel" along +z (the insertion direction) and closes the result
// and the working model into solids on one base plane: "BlockedModel" (group "Calculated",
// states 0 on the working model's surface, -1 on block-out material and base) and the closed
// "WorkModel" (group "Closed", hidden; the undercut depths under the block-out in micrometres).
// Block Out Manual (33618) and Expose Undercuts (33619) check the blocked model and open their
// brush tools. Finalize Model (33620) turns
// "BlockedModel" into "FixedModel", the model the framework is built on: healed (decimated and
// despiked first when it was modelled volumetrically), its vertex states kept, the crowns cut at
// the "SegInfoCld" points ("CrownPos%d"), the gingiva mask merged ("GingivaModel"), the
// preparation objects removed and the order moved to "Constructing". The document's handler
// constructs one on its stack with m_pDoc set and calls the entry.

#include "core/model/CQNLBase.h"

class CObjTriMesh;

// Sources by topic: CCastBlockOut.cpp (Finalize Model), CCastBlockOut_BlockOut.cpp (Block Out
// and its steps), CCastBlockOut_Brushes.cpp (the entries of the two brush tools).

class CCastBlockOut : public CQNLBase {
public:
    CCastBlockOut() = default;
    ~CCastBlockOut() override = default;

    // A blocked model with more open-border vertices than this is refused.
    static constexpr int kMaxBorderPoints = 20;

    // Asks the draft angle (dialog 507), then blocks out "WorkModel". A failure shows
    // "Blocking out failed!" and leaves the document and its undo step as they were.
    void BlockOut();
    // Open the brush tools on "BlockedModel" (and "WorkModel"), or refuse with a message.
    void BlockOutManual();
    void ExposeUndercuts();
    // Needs "BlockedModel". A failed decimation or healing shows "Finalizing failed!" and
    // leaves the document as it was.
    void FinalizeModel();

    // ---- Steps (public for the tests) --------------------------------------------------------

    // b := the working model with its undercuts filled along +z, closed on the base level
    // z0 = its lowest z - 0.3, repaired where its triangles cross; states as
    // MarkBlockOutVertices. The working model keeps its
    // vertex states, but its border is snapped onto the block-out hull. 0, or -1 when filling or closing fails or the result keeps more than
    // kMaxBorderPoints open-border vertices.
    int BuildBlockedModel(CObjTriMesh* work, float& z0, CObjTriMesh* blocked);
    // closed := the working model closed on the level z0, with the working model's states
    // where its vertices lie (-1 on the added base). 0 or -1.
    int CloseWorkModel(CObjTriMesh* work, float z0, CObjTriMesh* closed);
    // Each blocked vertex: 0 within 0.001 mm of a working-model vertex, else -1.
    void MarkBlockOutVertices(CObjTriMesh* work, CObjTriMesh* blocked);
    // The closed model's undercut vertices (state 1 or more) get the depth under the blocked
    // surface in micrometres (10 mm when no facing triangle lies within 10 mm); all other
    // states but -1 become 0.
    void MeasureBlockOutDepth(CObjTriMesh* blocked, CObjTriMesh* closed);
    // The number of vertices on open edges of the mesh.
    static int CountBorderPoints(CObjTriMesh* mesh);

    // One "CrownPos%d" (1-based, hidden, group "ConeSegmented") per "SegInfoCld" point that
    // cuts; a failed cut is skipped. The model's vertex states stay.
    void AddCrownPositions(CObjTriMesh* model);
    // "GingivaModel" (group "Merged", hidden) from the model and "GingivaMask", else the
    // message "Unable to merge gingiva to model!".
    void MergeGingiva(CObjTriMesh* model);
};
