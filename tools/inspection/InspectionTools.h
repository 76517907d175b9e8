#pragma once
// Openers of the inspection tools for the commands and tools that start them.

#include <string>
#include <vector>

class CQNLObject;
class CCompareNewDlg;

// Creates and shows the comparison with nominal of the measured objects against the nominal
// ones within the maximum checking distance; null when its window could not be made, or (after
// the message QnlNoCommonAreaText) when no measured point lies within the distance.
CCompareNewDlg* QnlOpenComparison(const std::vector<CQNLObject*>& nominal, const std::vector<CQNLObject*>& measured,
                                  float maxDistance);

// The message of a comparison whose objects have no common area within the distance.
std::string QnlNoCommonAreaText(float maxDistance);
