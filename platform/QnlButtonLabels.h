#pragma once
// The short labels drawn on generated tool-bar button images, one per tool tip of a bar, all
// different within the bar: the initials of the tip's first three words ("Save Order" SO);
// tips whose labels would be equal take longer ones (the first word's first two, then three
// letters before the other initials: "Clasp" Cl, "Connector" Co), and a number as the last
// resort. An empty tip gets "?".

#include <string>
#include <vector>

std::vector<std::string> QnlButtonLabels(const std::vector<std::string>& tips);
