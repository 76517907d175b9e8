#pragma once
// The preparation-line detectors and the cut of a model along a preparation line.
//
// The detectors of a stump (CQNLPLDetection) and of an inlay cavity (CQNLPLDetectionInlay3)
// answer 0 with the found line or -1. This build has no detector: every detection logs why
// and answers -1, so the callers take their failure path (the user draws the line by hand).
//
// CutAlongPL cuts the model along a closed line lying on it: the part the line encloses is
// the cap, the rest the jaw, and the line as laid into the model is the new line.

#include "core/model/CQNLBase.h"

class CObjPtCloud;
class CObjTriMesh;
class CQNLObject;

class CQNLPLDetection : public CQNLBase {
public:
    // Detects the preparation line of a stump with the slice count: 0 found, -1 failed (the
    // line is left empty).
    int DetectPL(CObjTriMesh* mesh, int slices, CObjPtCloud* line);
    // The same on a point list (radial slices, slice analysis to the depth, tracking).
    int DetectPLInCloud(CObjPtCloud* cloud, int slices, float depth, CObjPtCloud* line);
    // Tracks the line of the last detection again, forced through the alternative point of the
    // slice: 0, or -1 (the line is left as it came).
    int TrackWithAlternative(int slice, int point, CObjPtCloud* line);
    // Cuts the model along the closed line (either way round) into the
    // enclosed cap and the surrounding jaw, the line as laid into the model into newLine. The
    // search radius is 5 x the model's average edge length. 0, or -1 with cap, jaw and newLine
    // left as they came (a line with fewer than 3 points, a model without triangles, a failed
    // split, an empty part).
    int CutAlongPL(CObjTriMesh* model, CObjPtCloud* line, CObjTriMesh* cap, CObjTriMesh* jaw, CObjPtCloud* newLine);

    // The extended tracking option (black-colour and partial trackings), 0 by default.
    unsigned char m_bExtendedTracking = 0;
};

class CQNLPLDetectionInlay3 : public CQNLBase {
public:
    // Detects the preparation line of an inlay cavity: 0 found, -1 failed.
    int DetectPL(CObjTriMesh* mesh, int slices, CObjPtCloud* line);
    int DetectPLInCloud(CObjPtCloud* cloud, int slices, float depth, CObjPtCloud* line);
};

// The inlay detector on a point list (a mesh is handed over as its vertex cloud): 0, or -1.
class CQNLPLDetectionInlay : public CQNLBase {
public:
    int DetectPL(CObjPtCloud* cloud, int slices, float depth, CObjPtCloud* line);
};

// The alternative line points of every slice of the detector's last detection, appended to out;
// each point's state is the slice index << 16 | the point's index in its slice.
void CollectSliceAlternatives(const CQNLPLDetection& detector, CObjPtCloud& out);
