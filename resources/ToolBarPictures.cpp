// The tool-bar pictures (picture script of platform/QnlToolBarPictures.h): a small set drawn for
// this program in one palette. Ivory is a tooth, sand the stone model, blue-grey the cast metal,
// blue the program's own action (arrows, pens), green a done step, red taking away.
#include <map>

#include "platform/QnlToolBarPictures.h"

// Colours.
#define TOOTH " f#F6F1E4 s#5E5442 "
#define MODEL " f#D9C7A6 s#6E5C42 "
#define METAL " f#8DA0BA s#2E3B4E "
#define ACTION " s#2468D0 "
#define DONE " s#2E9A44 "
#define AWAY " s#C83A3A "
#define INK " s#30343C "

// Motifs.
// A molar seen from the side, crown up.
#define MOLAR TOOTH "w1.5 M8 5 Q12 3 16 6 Q20 3 24 5 Q28 12 24 18 L23 27 Q21 30 19 26 L16 20 L13 26 Q11 30 9 27 L8 18 Q4 12 8 5 Z P "
// The jaw model (an arch seen from above).
#define ARCH MODEL "w1.5 M4 28 Q3 5 16 4 Q29 5 28 28 L22 28 Q23 11 16 11 Q9 11 10 28 Z P "
// A cube in oblique view: front square 6..22 x 12..28, depth 6 up-right; its hidden edges dashed.
#define CUBE_HIDDEN " f- s#8A8F99 w1 d1 M6 28 L12 22 L28 22 M12 22 L12 6 P d0 "
#define CUBE_EDGES " f- s#30343C w1.5 M6 12 L22 12 L22 28 L6 28 Z M6 12 L12 6 L28 6 L22 12 M28 6 L28 22 L22 28 P "
#define FACE " f#2468D0A0 s- "

namespace {

const std::map<unsigned, const char*>& Pictures()
{
    static const std::map<unsigned, const char*> pictures = {
        // ---- Functions ------------------------------------------------------------------------
        // New Order: a sheet with a folded corner and a plus.
        {33621, "f#FFFFFF s#30343C w1.5 M7 3 L20 3 L26 9 L26 29 L7 29 Z P f#E8E8E8 M20 3 L20 9 L26 9 Z P "
                DONE "w3 M16 13 L16 25 M10 19 L22 19 P"},
        // Open Order: an opened folder.
        {33615, "f#E8C060 s#7A5A18 w1.5 M3 8 L12 8 L14 11 L27 11 L27 27 L3 27 Z P f#F4D47C M3 27 L8 15 L31 15 L27 27 Z P"},
        // Save Order: a floppy disc.
        {33625, "f#3C5A8C s#1E2E4A w1.5 M4 4 L25 4 L28 7 L28 28 L4 28 Z P f#FFFFFF s- R9 4 13 9 P f#E8E8E8 R8 17 16 11 P "
                "f#3C5A8C R17 5 3 6 P"},
        // Export Casting: a metal frame and an arrow leaving it.
        {33645, METAL "w1.5 M3 20 Q3 10 12 10 L14 10 L14 14 L12 14 Q7 14 7 20 L7 27 L3 27 Z P "
                ACTION "w3 f- M14 20 L27 20 P f#2468D0 s- M23 14 L30 20 L23 26 Z P"},
        // Clear All Objects: three objects swept away.
        {32900, MODEL "w1 O9 21 5 P" METAL "R15 15 9 9 P" TOOTH "O22 10 4 P" AWAY "w2.5 f- M4 4 L28 28 M28 4 L4 28 P"},
        // Delete Objects: one object and a red cross.
        {32827, METAL "w1.5 M6 12 L18 12 L18 26 L6 26 Z M6 12 L11 7 L23 7 L18 12 M23 7 L23 21 L18 26 P "
                AWAY "w3 f- M18 17 L29 28 M29 17 L18 28 P"},
        // Point Distance 3D: two points and the measure between them.
        {32926, INK "w1 d1 f- M6 24 L6 10 M26 20 L26 6 P d0 " ACTION "w2 M6 12 L26 8 P f#2468D0 s- M6 12 L10 9 L11 14 Z "
                "M26 8 L21 6 L22 11 Z P f#C83A3A s#601010 w1 O6 24 3 O26 20 3 P"},
        // Occlusion Plot: upper and lower tooth meeting, the contact in colour.
        {33626, TOOTH "w1.5 M6 3 L26 3 L26 12 Q21 16 16 13 Q11 16 6 12 Z P M6 29 L26 29 L26 20 Q21 16 16 19 Q11 16 6 20 Z P "
                "f#E04030 s- O16 16 3 P f#F0C020 O10 15 1.5 O22 15 1.5 P"},
        // Material Thickness: a metal layer and the arrows across it.
        {33662, METAL "w1.5 M3 13 Q16 8 29 13 L29 21 Q16 16 3 21 Z P " ACTION "w2 f- M16 2 L16 9 M16 25 L16 31 P "
                "f#2468D0 s- M12 6 L16 11 L20 6 Z M12 27 L16 22 L20 27 Z P"},
        // Undo: a bent arrow going back.
        {57643, ACTION "w3 f- M9 12 L20 12 Q28 12 28 20 Q28 27 20 27 L12 27 P f#2468D0 s- M4 12 L12 5 L12 19 Z P"},
        // Object Info: "i" in a circle, drawn.
        {32825, "f#2468D0 s#173E80 w1.5 O16 16 13 P f#FFFFFF s- O16 9.5 2.2 P R14 13 4 11 P"},

        // ---- Viewer ---------------------------------------------------------------------------
        // Rotation about the screen's x axis (red), y axis (green), z axis (blue, towards the
        // viewer), and free rotation.
        {33308, "s#C83A3A w2.5 f- M2 16 L30 16 P " ACTION "w2 M16 4 Q8 4 8 16 Q8 28 16 28 Q24 28 24 16 P "
                "f#2468D0 s- M20 10 L25 16 L28 9 Z P"},
        {33309, "s#2E9A44 w2.5 f- M16 2 L16 30 P " ACTION "w2 M4 16 Q4 8 16 8 Q28 8 28 16 Q28 24 16 24 P "
                "f#2468D0 s- M10 20 L16 24 L11 28 Z P"},
        {33310, "f#2468D0 s- O16 16 3 P " ACTION "w2 f- M16 5 Q27 5 27 16 Q27 27 16 27 Q5 27 5 16 P "
                "f#2468D0 s- M1 14 L5 20 L9 14 Z P"},
        {32786, "f#DDE6F4 s#30343C w1.5 O16 16 10 P " ACTION "w2 f- M3 13 Q5 3 16 3 P M29 19 Q27 29 16 29 P "
                "f#2468D0 s- M13 0 L19 3 L13 7 Z M19 25 L13 29 L19 32 Z P"},
        // Center View: cross hairs on a target.
        {32805, INK "w1.5 f- O16 16 10 O16 16 4 P M16 1 L16 10 M16 22 L16 31 M1 16 L10 16 M22 16 L31 16 P f#C83A3A s- O16 16 2 P"},
        // Reset View: the cube and an arrow turning it back.
        {32797, CUBE_EDGES ACTION "w2 f- M2 9 Q2 2 10 2 P f#2468D0 s- M8 -1 L13 2 L8 6 Z P"},
        // Rectangular Zoom: a dashed frame under a magnifier.
        {32910, INK "w1 d1 f- R2 2 18 14 P d0 " "f#DDEBFF s#30343C w2 O17 15 7 P w4 f- M22 20 L29 28 P"},
        // The seven predefined views: the cube with the face the view looks at.
        {33296, CUBE_HIDDEN FACE "M6 12 L12 6 L28 6 L22 12 Z P" CUBE_EDGES},
        {33297, CUBE_HIDDEN FACE "M6 28 L12 22 L28 22 L22 28 Z P" CUBE_EDGES},
        {33298, CUBE_HIDDEN FACE "M6 12 L12 6 L12 22 L6 28 Z P" CUBE_EDGES},
        {33299, CUBE_HIDDEN FACE "M22 12 L28 6 L28 22 L22 28 Z P" CUBE_EDGES},
        {33300, CUBE_HIDDEN FACE "R6 12 16 16 P" CUBE_EDGES},
        {33301, CUBE_HIDDEN FACE "R12 6 16 16 P" CUBE_EDGES},
        {33302, "f#9CB8E8 s- M6 12 L12 6 L28 6 L22 12 Z P f#6D92D4 R6 12 16 16 P f#4A74BE M22 12 L28 6 L28 22 L22 28 Z P"
                CUBE_EDGES},
        // Draw Grid: the grid.
        {33479, "s#6E7480 w2 f- M4 4 L28 4 L28 28 L4 28 Z M10 4 L10 28 M16 4 L16 28 M22 4 L22 28 M4 10 L28 10 "
                "M4 16 L28 16 M4 22 L28 22 P"},
        // Snap Screen: a camera.
        {33158, "f#4A5060 s#20242C w1.5 M3 10 L10 10 L12 6 L20 6 L22 10 L29 10 L29 26 L3 26 Z P f#DDEBFF O16 18 5.5 P "
                "f#2468D0 s- O16 18 2.5 P"},
        // Print: a printer with its sheet.
        {57607, "f#FFFFFF s#30343C w1.5 R9 3 14 9 P f#B8BEC8 M4 12 L28 12 L28 23 L4 23 Z P f#FFFFFF R9 19 14 10 P "
                "s#6E7480 w1 M12 23 L20 23 M12 26 L20 26 P"},

        // ---- Rendering ------------------------------------------------------------------------
        // Object Color: a drop of paint over three swatches.
        {33067, "f#E04030 s- R3 22 8 7 P f#2E9A44 R12 22 8 7 P f#2468D0 R21 22 8 7 P "
                "f#F0A020 s#7A4A08 w1.5 M16 2 Q24 12 22 15 Q16 22 10 15 Q8 12 16 2 Z P"},
        // Show Objects / Hide Objects: an eye, the second one crossed out.
        {33042, "f#FFFFFF s#30343C w1.5 M2 16 Q16 2 30 16 Q16 30 2 16 Z P f#2468D0 s- O16 16 5 P f#10141C O16 16 2 P"},
        {33043, "f#FFFFFF s#8A8F99 w1.5 M2 16 Q16 2 30 16 Q16 30 2 16 Z P f#8A8F99 s- O16 16 5 P "
                AWAY "w3 f- M5 27 L27 5 P"},
        // Mosaic: four objects in four colours.
        {33488, "s#30343C w1 f#E04030 R3 3 12 12 P f#2E9A44 R17 3 12 12 P f#2468D0 R3 17 12 12 P f#F0A020 R17 17 12 12 P"},
        // Points, Wireframe, Flat Shaded, Smooth Shaded, Transparent, Shaded Wireframe: the
        // same patch of surface drawn each way.
        {33490, "f#30343C s- O5 24 2 O12 10 2 O16 26 2 O22 14 2 O27 25 2 O9 17 2 O20 5 2 O27 7 2 P"},
        {33491, "s#30343C w1.3 f- M4 26 L12 6 L20 24 L28 8 M4 26 L20 24 L28 26 L28 8 M12 6 L28 8 M20 24 L28 26 M12 6 L4 12 L4 26 P"},
        {33492, "s- f#4A74BE M4 26 L12 6 L20 24 Z P f#7FA0DA M12 6 L28 8 L20 24 Z P f#2F5496 M20 24 L28 8 L28 26 Z P "
                "f#9CB8E8 M4 12 L12 6 L4 26 Z P"},
        {33493, "f#2F5496 s- O16 16 13 P f#4A74BE O14 14 10 P f#7FA0DA O13 12 6.5 P f#C4D6F2 O12 11 3 P"},
        {33494, "f#2468D080 s#173E80 w1.5 O12 13 9 P f#E0403080 s#801810 O20 19 9 P"},
        {33495, "s#FFFFFF w1 f#4A74BE M4 26 L12 6 L20 24 Z P f#7FA0DA M12 6 L28 8 L20 24 Z P f#2F5496 M20 24 L28 8 L28 26 Z P "
                "f#9CB8E8 M4 12 L12 6 L4 26 Z P"},

        // ---- Casting: preparation -------------------------------------------------------------
        // Improve Working Model: a tooth made whole (a plus).
        {33668, MOLAR DONE "w3 f- M25 20 L25 30 M20 25 L30 25 P"},
        // Insertion Direction: the model and the direction the casting goes on.
        {33616, ARCH ACTION "w3 f- M16 1 L16 14 P f#2468D0 s- M11 11 L16 19 L21 11 Z P"},
        // Block Out: the tooth with its undercut filled straight down.
        {33617, MOLAR "f#9AA0AA s#4A5060 w1 M4 12 L8 18 L8 27 L4 27 Z M28 12 L24 18 L24 27 L28 27 Z P"},
        // Block Out Manual: a brush adding block-out material.
        {33618, "f#9AA0AA s#4A5060 w1.5 M3 29 L3 22 Q10 17 17 22 L17 29 Z P f#C08040 s#6A3C10 w1.5 M18 16 L27 3 L30 5 L21 18 Z P "
                "f#30343C s- M14 17 L18 16 L21 18 L19 22 Z P"},
        // Expose Undercuts: the tooth with its undercuts in red.
        {33619, MOLAR "f#E04030 s- M6.5 13 Q8 16 8.4 19 L7.5 19 Z M25.5 13 Q24 16 23.6 19 L24.5 19 Z P " AWAY "w2.5 f- M2 20 L7 15 M30 20 L25 15 P"},
        // Finalize Model: the model made the fixed model (a check mark).
        {33620, ARCH DONE "w3.5 f- M9 18 L15 25 L27 9 P"},

        // ---- Casting: construction ------------------------------------------------------------
        // Retention Area: a metal lattice.
        {33628, METAL "w1.2 R4 7 24 18 P f#FFFFFF s#2E3B4E O9 12 2 O16 12 2 O23 12 2 O9 20 2 O16 20 2 O23 20 2 P"},
        // Retention Area (Lower Jaw): the lattice on the lower ridge.
        {33664, MODEL "w1.2 M2 28 L2 18 Q16 10 30 18 L30 28 Z P " METAL "w1.2 M5 18 Q16 11 27 18 L27 24 Q16 17 5 24 Z P "
                "f#FFFFFF s#2E3B4E O10 19 1.5 O16 17 1.5 O22 19 1.5 P"},
        // Upper Base: the plate over the palate of the model.
        {33630, ARCH METAL "w1.2 M10 27 Q9 11 16 11 Q23 11 22 27 Q16 23 10 27 Z P"},
        // Lower Base: a bar along the lower arch.
        {33632, MODEL "w1 M3 10 Q16 32 29 10 L25 10 Q16 26 7 10 Z P " METAL "w1.5 M6 15 Q16 31 26 15 L24 14 Q16 27 8 14 Z P"},
        // Clasp: a metal arm round a tooth.
        {33631, MOLAR METAL "w1.5 f- s#2E3B4E M6 14 Q16 22 26 14 P s#8DA0BA w3 M6 14 Q16 22 26 14 P"},
        // Occlusal Rest: a small metal seat on the tooth's biting surface.
        {33634, MOLAR METAL "w1.2 M10 7 Q16 11 22 7 L22 4 Q16 8 10 4 Z P"},
        // Connector: a bar joining two metal parts.
        {33633, METAL "w1.5 O6 16 4 P O26 16 4 P R9 13 14 6 P"},
        // Finish Line: the step where plastic meets metal along a line.
        {33636, METAL "w1.5 M3 12 L29 12 L29 18 L17 18 L14 24 L3 24 Z P " ACTION "w2 f- d1 M3 27 Q10 21 16 27 Q22 32 29 25 P d0"},
        // Retention: a metal loop standing off the base.
        {33640, METAL "w1.5 M3 24 L29 24 L29 28 L3 28 Z P f- s#2E3B4E w4 M8 24 L8 12 Q8 6 16 6 Q24 6 24 12 L24 24 P "
                "s#8DA0BA w2 M8 24 L8 12 Q8 6 16 6 Q24 6 24 12 L24 24 P"},
        // Library Tooth: a tooth taken from a book of forms.
        {33641, "f#3C5A8C s#1E2E4A w1.5 M2 6 L12 6 L12 29 L2 29 Z P f#FFFFFF s- R4 8 6 2 P" TOOTH
                "w1.5 M15 6 Q19 4 23 7 Q27 4 30 7 Q31 14 28 18 L27 27 Q25 29 23 25 L22 20 L21 25 Q19 29 17 27 L16 18 Q13 14 15 6 Z P"},
        // Telescopic Crown: the primary crown inside the secondary.
        {33672, METAL "w1.5 M5 28 L5 12 Q5 4 16 4 Q27 4 27 12 L27 28 Z P" TOOTH "M9 28 L9 14 Q9 9 16 9 Q23 9 23 14 L23 28 Z P"},
        // Connector (Crowns): two crowns and the bar between them.
        {33692, METAL "w1.5 M2 28 L2 14 Q2 8 8 8 Q14 8 14 14 L14 28 Z P M18 28 L18 14 Q18 8 24 8 Q30 8 30 14 L30 28 Z P "
                "R12 15 8 6 P"},
        // Stabilizer: a metal post on the model.
        {33654, MODEL "w1.2 M2 30 L2 22 Q16 18 30 22 L30 30 Z P " METAL "w1.5 M11 22 L11 7 Q16 3 21 7 L21 22 Q16 25 11 22 Z P "
                "f- M11 7 Q16 11 21 7 P"},
        // Import Geometry: a part coming in.
        {33708, METAL "w1.5 M14 13 L24 13 L24 25 L14 25 Z M14 13 L19 8 L29 8 L24 13 M29 8 L29 20 L24 25 P "
                ACTION "w3 f- M1 19 L10 19 P f#2468D0 s- M8 13 L14 19 L8 25 Z P"},
        // Import Crown: a crown coming in.
        {33709, TOOTH "w1.5 M13 28 L13 14 Q13 6 21 6 Q29 6 29 14 L29 28 Z P "
                ACTION "w3 f- M1 19 L8 19 P f#2468D0 s- M6 13 L12 19 L6 25 Z P"},
        // Automated Construction: a gear and the element it made.
        {33712, "f#6E7480 s#30343C w1.2 M11 2 L15 2 L15 5 L19 6 L21 3 L24 6 L22 9 L23 13 L26 13 L26 17 L23 17 L22 21 "
                "L24 23 L21 26 L19 24 L15 25 L15 28 L11 28 L11 25 L7 24 L5 26 L2 23 L4 21 L3 17 L0 17 L0 13 L3 13 "
                "L4 9 L2 6 L5 3 L7 6 L11 5 Z P f#FFFFFF O13 15 4 P " METAL "w1.5 M18 22 L30 22 L30 30 L18 30 Z P"},
        // Edit Element: a pen on a metal part.
        {33701, METAL "w1.5 M2 30 L2 20 L14 20 L14 30 Z P f#F0C020 s#6A5010 w1.2 M12 22 L25 5 L29 9 L16 26 Z P "
                "f#30343C s- M12 22 L16 26 L10 28 Z P"},
        // PEEK Defaults: an element in the ivory of the plastic, with its defaults ticked.
        {33707, "f#EFE6CC s#7A6A40 w1.5 M3 20 Q3 8 14 8 L17 8 L17 13 L14 13 Q8 13 8 20 L8 29 L3 29 Z P "
                DONE "w3 f- M15 22 L20 27 L29 15 P"},

        // ---- Casting: finishing ---------------------------------------------------------------
        // Merge Elements: two parts pushed into one.
        {33642, METAL "w1.5 R2 10 11 12 P R19 10 11 12 P " ACTION "w2.5 f- M10 4 L16 10 L22 4 P M10 28 L16 22 L22 28 P"},
        // Separate Elements: one part pulled into two.
        {33700, METAL "w1.5 R3 10 10 12 P R19 10 10 12 P " ACTION "w2.5 f- M13 16 L19 16 P f#2468D0 s- M14 12 L10 16 L14 20 Z "
                "M18 12 L22 16 L18 20 Z P"},
        // Remove Penetration: the part of an element inside the antagonist taken away.
        {33665, TOOTH "w1.5 M3 3 L29 3 L29 12 Q16 20 3 12 Z P " METAL "M3 28 L3 16 Q16 8 29 16 L29 28 Z P "
                "f#E04030A0 s- M6 15 Q16 10 26 15 Q16 18 6 15 Z P"},
        // Insert Cut: a cut through the casting.
        {33685, METAL "w1.5 M2 14 L30 14 L30 24 L2 24 Z P " AWAY "w2.5 f- d1 M16 4 L16 30 P d0 f#C83A3A s- M12 2 L20 2 L16 8 Z P"},
        // Partial Reduction: the top of a crown taken down.
        {33699, TOOTH "w1.5 M6 29 L6 14 L26 14 L26 29 Z P " AWAY "w1.2 d1 f- M6 14 Q6 4 16 4 Q26 4 26 14 P d0 "
                "f#C83A3A s- M12 6 L16 11 L20 6 Z P"},
        // Retention Beads: beads on the base.
        {33686, METAL "w1.5 M2 22 L30 22 L30 29 L2 29 Z P f#B8C6D8 s#2E3B4E w1 O6 18 3 O13 18 3 O20 18 3 O27 18 3 "
                "O9.5 12 3 O16.5 12 3 O23.5 12 3 P"},
        // Finalize Casting: the finished casting with a tick.
        {33648, METAL "w1.5 M2 22 Q2 6 16 6 Q30 6 30 22 L25 22 Q25 11 16 11 Q7 11 7 22 Z P " DONE "w3.5 f- M9 21 L15 28 L28 14 P"},
        // Edit Contact Points: the contact on the casting, and a pen.
        {33691, METAL "w1.5 M2 30 L2 18 Q10 12 18 18 L18 30 Z P f#E04030 s- O10 15 3 P "
                "f#F0C020 s#6A5010 w1.2 M16 16 L26 3 L30 7 L20 20 Z P f#30343C s- M16 16 L20 20 L14 22 Z P"},
    };
    return pictures;
}

} // namespace

const char* QnlToolBarPicture(unsigned id)
{
    const auto& pictures = Pictures();
    const auto it = pictures.find(id);
    return it == pictures.end() ? nullptr : it->second;
}
