#pragma once
// The scans a scan-simulation tool has taken, in the order taken: owned by the tool until OK
// hands them to the document, drawn by the tool meanwhile. Shared by "IO Scan Simulation" and
// "Scan Simulation".

#include <vector>

class CObjPtCloud;
class CQNLDoc;
class CQNLObject;

class CSimulatedScans {
public:
    CSimulatedScans() = default;
    // Deletes the scans still held (after Cancel, all of them).
    ~CSimulatedScans();
    CSimulatedScans(const CSimulatedScans&) = delete;
    CSimulatedScans& operator=(const CSimulatedScans&) = delete;

    // Each scan by its own drawing in white, the newest in green.
    void Draw() const;
    // When there are scans: the undo step "Scan Simulation", then scan i added with the source
    // as template, the source kept, named after it with "_scan%02d", group "Simulated", palette
    // colour index its new id; the list is emptied (the document owns the scans) and the views
    // are updated. Without scans nothing happens.
    void HandOver(CQNLDoc& doc, CQNLObject* source);

    std::vector<CObjPtCloud*> m_Clouds;
};

// Empties out and fills it with the corners p - (w/2) r - (h/2) u, p + (w/2) r - (h/2) u,
// p + (w/2) r + (h/2) u, p - (w/2) r + (h/2) u of a scan field (default point records), box
// recomputed.
void QnlScanFieldCorners(const float* p, const float* r, const float* u, float w, float h, CObjPtCloud& out);
