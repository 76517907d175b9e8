#pragma once
// How the preparation-line commands hand one object's detection to the document.

class CObjPtCloud;
class CQNLObject;
class CQNLToolboxCommand;

// The look of a found line: yellow, a closed polyline drawn as a tube, point size 2.
void PLShowAsLine(CObjPtCloud* line);

// Result 0: the jaw, the red cap and the line are added with the object as their source (in
// this order) and the object moves into the undo step. Any other result deletes the three and,
// when tell is set, shows "Could not find prepline in object %s".
void PLTakeDetection(CQNLToolboxCommand& command, CQNLObject* object, int result, bool tell, CObjPtCloud* line,
                     CQNLObject* cap, CQNLObject* jaw);
