#pragma once
// Control marks of a curve for the curve editor: count points spread evenly by arc length carry
// the labels 0 to count - 1 in their state, every other point -1. The connector between crowns
// marks its borders with 8, the telescopic crown its lines with 10.

class CObjPtCloud;

// A curve of fewer than 2 points (or a null one) is left unchanged. The length is taken over
// the closed curve; the walk over the open segments gives point 0 the mark 0 and the first
// point past each further count-th of the length the next mark, until count marks are given.
void MarkEvenlySpacedPoints(CObjPtCloud* curve, int count);
