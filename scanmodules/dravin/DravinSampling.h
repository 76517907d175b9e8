#pragma once
// Random sample without repetition of a cloud's points into a cloud: count points drawn at
// random, or every point in order when the cloud has no more than count.
class CObjPtCloud;

void QnlDravinSample(const CObjPtCloud* source, CObjPtCloud* sample, int count);
