#pragma once
// Openers of the inspection tools for the commands and tools that start them.

#include <vector>

class CQNLObject;
class CCompareNewDlg;

// Creates and shows the comparison with nominal of the measured objects against the nominal
// ones within the maximum checking distance; null when its window could not be made.
CCompareNewDlg* QnlOpenComparison(const std::vector<CQNLObject*>& nominal, const std::vector<CQNLObject*>& measured,
                                  float maxDistance);
