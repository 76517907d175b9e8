#pragma once
// What the automated construction reads of the application's construction defaults and marking
// settings (section "CASTCONST"): the command copies them in, the detection and the element
// builders only read them. The members start at the program's profile defaults.

#include <array>

// One marking kind: its colour reference (red in the low byte) and its tolerance in colour
// distance units (negative: the kind is switched off).
struct CCastMarkingKind {
    int colour = 0;
    int tolerance = 0;
    bool On() const { return tolerance >= 0; }
    // The colour triple red, green, blue: the low three bytes of the reference in memory order.
    std::array<unsigned char, 3> Triple() const
    {
        return {static_cast<unsigned char>(colour & 255), static_cast<unsigned char>((colour >> 8) & 255),
                static_cast<unsigned char>((colour >> 16) & 255)};
    }
};

struct CCastAutoConstructSettings {
    // 1: the builders take the stored dimensions below; 0: the built-in ones, where
    // peekDefaults 1 selects the thicker set.
    int storeDimensions = 1;
    int peekDefaults = 0;

    // Stored dimensions (mm), named after their keys.
    float okRetAreaDiameter = 2.0f, okRetAreaOffset = 0.5f, okRetAreaThickness = 0.6f;
    float ukRetAreaOffset = 0.5f, ukRetAreaDiameter = 1.6f, ukRetAreaDiameterY = 1.6f, ukRetHoleDiameter = 2.8f;
    float upperBaseThickness = 0.6f, upperBaseEnhanceThickness = 0.3f, upperBaseEnhanceWidth = 10.0f;
    float lowerBaseDiameter = 4.0f, lowerBaseHeight = 1.5f, lowerBaseOffset = 0.0f;
    float claspDiameter = 2.0f, claspHeight = 1.0f, claspOffset = 0.0f;
    float occRestThickness = 0.6f, occRestOffset = 0.0f;
    float finishLineWidth = 1.8f, finishLineHeight = 2.0f, finishLineOffset = 0.0f;

    // The five marking kinds.
    CCastMarkingKind retentionArea{0xDFCDD6, 50};
    CCastMarkingKind base{0x9DFCA9, 111};
    CCastMarkingKind clasp{0x4B53FE, 160};
    CCastMarkingKind occlusalRest{0x23DFFE, 90};
    CCastMarkingKind finishLine{0xE3F9FE, 25};
    // Whether any of the five kinds is switched on.
    bool AnyOn() const
    {
        return retentionArea.On() || base.On() || clasp.On() || occlusalRest.On() || finishLine.On();
    }

    // ---- The dimensions each builder uses, after "StoreDimensions" and "PeekDefaults" --------
    // Hole diameter, offset, thickness of the upper-jaw retention grid.
    std::array<float, 3> RetentionArea() const;
    // Offset, then the half X diameter, half Y diameter and half hole diameter of the lower jaw.
    std::array<float, 4> LowerJawRetentionArea() const;
    // Thickness, enhancement thickness, enhancement width.
    std::array<float, 3> UpperBase() const;
    // Half width, height, offset.
    std::array<float, 3> LowerBase() const;
    std::array<float, 3> Clasp() const;
    // Thickness, offset.
    std::array<float, 2> OcclusalRest() const;
    // Full width, height, offset.
    std::array<float, 3> FinishLine() const;

private:
    bool Stored() const { return storeDimensions != 0; }
    bool Peek() const { return peekDefaults == 1; }
};
