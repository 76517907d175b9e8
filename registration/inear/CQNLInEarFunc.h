#pragma once
// Preprocessing of in-ear scans: the scan cloud split into its scan lines, each smoothed, the
// lines meshed as a band and the mesh moved by the scan's placement. The scan's reference
// point holds a direction (the one Align Meta casts its rays along); it is rotated with the
// scan, never shifted. The command "Preprocess" (33402) is in
// commands/registration/CQNLInEar_Commands.cpp.

#include <vector>

#include "core/model/CQNLBase.h"

class CQNLObject;
class CObjPtCloud;
class CObjTriMesh;

class CQNLInEarFunc : public CQNLBase {
public:
    CQNLInEarFunc() = default;
    ~CQNLInEarFunc() override = default;

    // 0, or -1 when fewer than three lines survive the filter or the meshing fails; in both
    // cases the mesh is moved by the scan's placement and takes its rotated reference vector.
    int PreprocessScan(CObjPtCloud* scan, CObjTriMesh* mesh);
    void Preprocess(const std::vector<CQNLObject*>& selection);
};
