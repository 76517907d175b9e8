#pragma once
// The model-preparation commands after the insertion direction. Finalize Model (33620) turns
// "BlockedModel" into "FixedModel", the model the framework is built on: healed (decimated and
// despiked first when it was modelled volumetrically), its vertex states kept, the crowns cut at
// the "SegInfoCld" points ("CrownPos%d"), the gingiva mask merged ("GingivaModel"), the
// preparation objects removed and the order moved to "Constructing". The document's handler
// constructs one on its stack with m_pDoc set and calls the entry.

#include "core/CQNLBase.h"

class CObjTriMesh;

class CCastBlockOut : public CQNLBase {
public:
    CCastBlockOut() = default;
    ~CCastBlockOut() override = default;

    // Needs "BlockedModel". A failed decimation or healing shows "Finalizing failed!" and
    // leaves the document as it was.
    void FinalizeModel();

    // ---- Steps (public for the tests) --------------------------------------------------------

    // One "CrownPos%d" (1-based, hidden, group "ConeSegmented") per "SegInfoCld" point that
    // cuts; a failed cut is skipped. The model's vertex states stay.
    void AddCrownPositions(CObjTriMesh* model);
    // "GingivaModel" (group "Merged", hidden) from the model and "GingivaMask", else the
    // message "Unable to merge gingiva to model!".
    void MergeGingiva(CObjTriMesh* model);
};
