#pragma once
// Guide curves of the inlay detections: a closed curve sampled at equal arc-length steps, the
// frames of the sections laid across it, and the smoothing of tracked lines.

class CObjPtCloud;
class CQNLMonitor;

// count samples from the guide's first point, (closed length) / count apart: positions with the
// negated normal of the nearer end of their segment (the end point from half the segment on)
// into centres, unit segment directions as positions (normal (0, 0, 1)) into tangents, smoothed
// as a closed sequence by a median and then a mean over 21 samples, each pass renormalised.
// Zero-length segments are skipped; the guide itself is not changed. Fewer than 2 distinct
// points give empty outputs.
void PLResampleGuideCurve(const CObjPtCloud* guide, int count, CObjPtCloud* centres, CObjPtCloud* tangents);

// A tracked closed line smoothed by a median over 5 points and a mean over 5 points in 10
// passes moving each point at most 0.06 mm, into out (out is the line itself when too short).
void PLSmoothTrackedLine(const CObjPtCloud& tracked, CObjPtCloud& out);

// Projects every line point onto the cloud's surface (search radius 10 a, normal radius 3.5 a,
// pulled back within 2 a of the nearest point, a = the cloud's average point distance); a point
// whose projection fails keeps its place and is logged.
void PLProjectOntoCloud(CQNLMonitor& monitor, CObjPtCloud& cloud, CObjPtCloud& line);
