#pragma once
// How the preparation-line commands hand one object's detection to the document.

#include <functional>
#include <vector>

class CObjPtCloud;
class CObjTriMesh;
class CQNLDoc;
class CQNLObject;
class CQNLToolboxCommand;

// The look of a found line: yellow, a closed polyline drawn as a tube, point size 2.
void PLShowAsLine(CObjPtCloud* line);

// Result 0: the jaw, the red cap and the line are added with the object as their source (in
// this order) and the object moves into the undo step. Any other result deletes the three and,
// when tell is set, shows "Could not find prepline in object %s".
void PLTakeDetection(CQNLToolboxCommand& command, CQNLObject* object, int result, bool tell, CObjPtCloud* line,
                     CQNLObject* cap, CQNLObject* jaw);

// One detector of "Detect Prepline" per object type: it fills the line, the cap and the jaw
// (of the object's own type) and returns its result code (0 found).
struct PLDetectionCalls {
    std::function<int(CObjTriMesh* mesh, CObjPtCloud* line, CObjTriMesh* cap, CObjTriMesh* jaw)> mesh;
    std::function<int(CObjPtCloud* cloud, CObjPtCloud* line, CObjPtCloud* cap, CObjPtCloud* jaw)> cloud;
    // Whether a result other than 0 shows its failure text.
    std::function<bool(int result)> tell;
};

// "Detect Prepline" over every selected mesh and point cloud in one undo step; each object's
// result goes through PLTakeDetection. Objects of other types are left alone.
void PLDetectEach(CQNLDoc& doc, const std::vector<CQNLObject*>& selection, const PLDetectionCalls& calls);
