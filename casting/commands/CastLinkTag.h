#pragma once
// The link tag that joins a finished crown to its companions ("GapNoGo", ...): "%lu_tag" with
// the current time in seconds, counted on while an object of the document already carries it,
// so that two crowns finished within one second never share their companions.
#include <string>

class CQNLDataStructure;

std::string QnlNewLinkTag(const CQNLDataStructure& objects);
