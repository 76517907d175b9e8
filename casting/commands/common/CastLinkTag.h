#pragma once
// The link tag that joins an element to the objects built with it ("RetentionArea" and its
// "RetentionOffset"): "%lu_tag" of the current time in seconds since 1970. Two pairs made in the
// same second must not share a tag (Delete and Edit Element find the partner by name and tag),
// so the number is raised until no object of the document carries the tag yet.

#include <string>

class CQNLDataStructure;

std::string NewLinkTag(const CQNLDataStructure& objects);
