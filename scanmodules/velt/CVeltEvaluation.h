#pragma once
// Evaluation of a finished Velt result (a merged cloud or a mesh) against the CAD model of the
// scanned part: the result is cut at the height ZSegmentation of the module options, the part
// above it is registered onto the reference model by a best fit, and the share of the model's
// points above that height with a result point within 1 mm is the coverage. The command puts
// the registered result into the document and opens the point-to-model comparison on it.
//
// Sources: CVeltEvaluation.cpp (cut, registration, moved copies, coverage); the command 33190
// "Evaluation" (Evaluate, EvaluateCloud, EvaluateMesh) lives in
// commands/scanmodules/CVeltEvaluation_Command.cpp.

#include <string>

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

class CVeltEvaluation : public CQNLBase {
public:
    CVeltEvaluation() = default;
    ~CVeltEvaluation() override = default;

    // Command 33190 "Evaluation" on the first selected object: loads the reference model named
    // by ReferenceFile into the document ("Model", group "Imported") and evaluates a cloud or a
    // mesh against it; "Unable to load model" when nothing loads.
    void Evaluate(CQNLObject* object);
    // The cloud or mesh cut, registered and added in its place in "Prepared"; the coverage is
    // logged and the comparison tool opened on the result. A failed registration changes
    // nothing but is reported.
    void EvaluateCloud(CObjPtCloud* cloud, CObjTriMesh* reference);
    void EvaluateMesh(CObjTriMesh* mesh, CObjTriMesh* reference);

    // Per cent (0 .. 100) of the reference's points at or above ZSegmentation that have a cloud
    // point within 1.0 mm; 0 when no reference point is that high. Builds the cloud's grid with
    // the cell size 3 x its average point distance.
    float CalcCoverage(CObjTriMesh* reference, CObjPtCloud* cloud);

    // The extension of the path (the text after its last "."; the whole text when it has none)
    // in lower case.
    static std::string ReferenceExtension(const std::string& path);
    // The reference model read by its extension ("ast" ASCII STL, "stl" STL, "ref" and "ois"
    // the program's binary mesh) and added to the document as "Model" in "Imported"; null when
    // the extension is another or the file does not read.
    CObjTriMesh* LoadReference(const std::string& path);

    // Best fit of the moving cloud or mesh onto the reference (search radius factor 10, 500
    // samples, at most 200 iterations, overlap minimum 10, verbose): 0 with the rotation R
    // (row by row) and the translation t, p' = R p + t; the best fit's negative result when it
    // fails (-3: no overlap, which an empty object gives).
    int Register(CObjTriMesh* reference, CQNLObject* moving, float* R, float* t);
    // The moved copies of the result: positions R p + t, normals R n, states kept, colours the
    // default 0xC0C0C0; triangles keep indices and flag with their normals turned. Boxes are
    // recomputed.
    static void MoveCloud(const CObjPtCloud& source, const float* R, const float* t, CObjPtCloud& out);
    static void MoveMesh(const CObjTriMesh& source, const float* R, const float* t, CObjTriMesh& out);
};
