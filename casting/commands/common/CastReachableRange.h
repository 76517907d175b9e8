#pragma once
// A value typed into a field whose geometry is rebuilt at once (an area-limit line, the lingual
// band) is tried on a copy before it is taken. A value the geometry cannot be built with is
// refused with the range of values around the current one that it can be built with, so that
// the field never shows a value the line or band does not have.

#include <functional>
#include <string>
#include <utility>

// The values from low to high around current that takes accepts: each end is the field's own
// when taken, else the last value taken on the way there from current (halving the step to
// below 0.001), rounded towards current to the three decimals a field shows. current itself is
// always inside.
std::pair<float, float> CastReachableRange(float current, float low, float high,
                                           const std::function<bool(float)>& takes);

// The refusal: what cannot be done with the value ("The line cannot be moved to 1.500 mm on
// this crown."), then "Please enter a number between <lo> and <hi>." with the bounds as "%.3f".
std::string CastUnreachableValueMessage(const std::string& what, const std::pair<float, float>& range);

// What an area-limit or zone line says of a value it cannot be moved to: "The line cannot be
// moved to <value> mm on this crown."
std::string CastLineUnreachable(float value);
