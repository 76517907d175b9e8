#pragma once
// Where the working model lies against its scan file as imported: Insertion Direction turns
// the model (and whatever is built on it) and keeps the turn in the locked point list
// "JawMainTrafo" (point 0's position and normal hold the first two columns of the rotation,
// point 1's position the third and its normal the translation), p' = R p + t from the file's
// frame to the model's. Files read into the model's frame go by the turn (Import Crown), files
// written for other programs go back by it (Export Casting), so that they lie on the scan file.

class CQNLDoc;

// The turn from the scan file's frame to the model's: R row by row, t. False when the document
// holds no "JawMainTrafo" of two points (the model lies as imported).
bool QnlScanPlacement(CQNLDoc& doc, float R[9], float t[3]);
