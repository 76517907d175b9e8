#pragma once
// Reversal of the slice order for the reverse passes of the trackers: slice i and slice n-1-i
// exchange their candidate data (everything else stays in place). Applying it twice restores
// the order; with an odd count the middle slice stays.

#include <vector>

#include "prepline/CQNLPLInlaySlice.h"
#include "prepline/PLSlice.h"

// Exchanges the candidate clouds and candidate labels.
void ReverseSliceOrder(std::vector<CQNLPLInlaySlice>& slices);
// Exchanges the candidate clouds and candidate types, and with withStarts also the listed start
// candidates.
void ReverseSliceOrder(std::vector<PLSlice>& slices, bool withStarts);
