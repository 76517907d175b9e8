/*
 * Hands the element builders each element's dimensions as a small array in a fixed order, from the
 * stored members when storeDimensions is nonzero and from built-in constants otherwise.
 * peekDefaults matters only in the built-in case. Without it, the constants equal the members'
 * initial values after any halving, so both sources start out in agreement.
 */
#include "casting/autoconstruct/CCastAutoConstructSettings.h"

std::array<float, 3> CCastAutoConstructSettings::RetentionArea() const
{
    if (Stored())
        return {okRetAreaDiameter, okRetAreaOffset, okRetAreaThickness};
    return {2.0f, 0.5f, 0.6f};
}

std::array<float, 4> CCastAutoConstructSettings::LowerJawRetentionArea() const
{
    if (Stored())
        return {ukRetAreaOffset, 0.5f * ukRetAreaDiameter, 0.5f * ukRetAreaDiameterY, 0.5f * ukRetHoleDiameter};
    // These are already halved: the initial diameters 1.6 and 2.8 give the same 0.8 and 1.4 above.
    return {0.5f, 0.8f, 0.8f, 1.4f};
}

std::array<float, 3> CCastAutoConstructSettings::UpperBase() const
{
    if (Stored())
        return {upperBaseThickness, upperBaseEnhanceThickness, upperBaseEnhanceWidth};
    return {Peek() ? 2.0f : 0.6f, 0.3f, 10.0f};
}

std::array<float, 3> CCastAutoConstructSettings::LowerBase() const
{
    if (Stored())
        return {0.5f * lowerBaseDiameter, lowerBaseHeight, lowerBaseOffset};
    return Peek() ? std::array<float, 3>{2.5f, 2.0f, 0.0f} : std::array<float, 3>{2.0f, 1.5f, 0.0f};
}

std::array<float, 3> CCastAutoConstructSettings::Clasp() const
{
    if (Stored())
        return {0.5f * claspDiameter, claspHeight, claspOffset};
    return Peek() ? std::array<float, 3>{1.5f, 2.0f, 0.0f} : std::array<float, 3>{1.0f, 1.0f, 0.0f};
}

std::array<float, 2> CCastAutoConstructSettings::OcclusalRest() const
{
    if (Stored())
        return {occRestThickness, occRestOffset};
    return {0.6f, 0.0f};
}

std::array<float, 3> CCastAutoConstructSettings::FinishLine() const
{
    // The width goes out whole, while LowerBase and Clasp halve their diameters.
    if (Stored())
        return {finishLineWidth, finishLineHeight, finishLineOffset};
    return Peek() ? std::array<float, 3>{2.0f, 2.5f, 0.0f} : std::array<float, 3>{1.8f, 2.0f, 0.0f};
}
