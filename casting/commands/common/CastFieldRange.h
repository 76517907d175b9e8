#pragma once
// A dimension typed into an element dialog, taken only when it is a number within its range;
// otherwise the user is told the range ("Please enter a value between %.3f and %.3f") and
// nothing is taken.

class CQNLDialog;

bool ReadFieldInRange(const CQNLDialog& dialog, int id, float low, float high, float& value);
