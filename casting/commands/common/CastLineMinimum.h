#pragma once
// How long a drawn line must be for the element it is to make. An element swept along a line or
// built inside a border refuses a line too short for it (a line of one point, two clicks on one
// spot, a stroke of a millimetre would give a blob or nothing): the refusal says how long the
// line is, how long the element needs it and why, in mm.

#include <string>
#include <vector>

#include "core/model/CQNLPt.h"

// The refusal of a line shorter than the minimum (mm) the element needs, "" for a line long
// enough. need says what the minimum comes from ("as long as the bar is 4.0 mm wide").
std::string CastShortLineRefusal(const std::string& element, const std::vector<CQNLPt>& line, bool closed,
                                 float minimum, const std::string& need);

// A bar swept along an open line: shorter than it is wide it is a blob, so the line must be at
// least the bar's width (mm) long.
std::string CastBarLineRefusal(const std::string& element, const std::vector<CQNLPt>& line, float width);

// The same for a border around an area element that must enclose at least across mm: the
// border must be at least pi x across round.
std::string CastSmallBorderRefusal(const std::string& element, const std::vector<CQNLPt>& border, float across,
                                   const std::string& need);
