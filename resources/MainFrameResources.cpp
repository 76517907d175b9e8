// The main window's resources: menu 128, the four tool bars, the accelerator table and the tool
// tips of the commands.
#include <map>

#include "platform/CQNLFrameTemplate.h"

namespace {
using M = CQNLMenuItem;
// A default-constructed item, with neither caption nor children, stands for the dividing line
// between groups of a menu. The menu lists take copies of it.
const M kSep{};

// Builds the whole menu tree as one nested value. An item with id 0 and a list of children is a
// submenu, while an item with its own id is a command. In a caption, & marks the mnemonic letter
// and the text after \t is the shortcut shown at the right. That text is display only: the key
// itself comes from QnlAccelerators, so both must change together. For example, "Top\tCtrl+F2" on
// 33296 is matched there by {"Ctrl+F2", 33296}.
std::vector<CQNLMenuItem> BuildMainMenu()
{
    // The recent-file entries take the ten consecutive ids 57616 to 57625. Only the first has a
    // caption, the other nine are empty, so an empty caption with a nonzero id is a slot and not a
    // divider like kSep.
    return {
        M{0, "&File", {
            M{33621, "New Order"}, M{33615, "Open Order"}, M{33625, "Save Order"}, M{33645, "Export Casting"},
            kSep, M{57607, "&Print...\tCtrl+P"}, M{57609, "Print Pre&view"}, M{57606, "P&rint Setup..."},
            kSep, M{32870, "&Import..."},
            kSep, M{57616, "Recent File"}, M{57617, ""}, M{57618, ""}, M{57619, ""}, M{57620, ""}, M{57621, ""},
            M{57622, ""}, M{57623, ""}, M{57624, ""}, M{57625, ""},
            kSep, M{57665, "E&xit"},
        }},
        M{0, "&Edit", {
            M{57643, "&Undo\tCtrl+Z"}, kSep, M{33158, "Snap Screen\tCtrl+C"},
        }},
        M{0, "&View", {
            M{0, "&Toolbars", {M{33486, "Functions"}, M{33487, "Viewer"}, M{33498, "Rendering"}, M{33653, "Casting"}}},
            M{59393, "&Status Bar"},
            kSep, M{32797, "&Reset View"}, M{32805, "&Center View\tF6"},
            M{0, "&Projection", {
                M{33296, "Top\tCtrl+F2"}, M{33297, "Bottom\tCtrl+F3"}, M{33298, "Left\tCtrl+F4"},
                M{33299, "Right\tCtrl+F5"}, M{33300, "Front\tCtrl+F6"}, M{33301, "Back\tCtrl+F7"},
                M{33302, "Isometric\tCtrl+F8"},
            }},
            M{32828, "S&tore Viewport\tShift+S"}, M{32821, "R&estore Viewport\tShift+R"},
            M{32910, "Rectangular Zoom"}, M{33479, "Draw Grid"},
            kSep, M{33637, "Toggle Construction\tT"}, M{33657, "Highlight Construction\tH"},
            M{33669, "Toggle Gingiva Mask\tG"}, M{33674, "Toggle Model\tM"}, M{33677, "Toggle Primary Crowns\tC"},
            M{33693, "Toggle Telescopic Crowns\tD"}, M{33687, "Toggle Minimum Thickness\tW"},
            M{33696, "Toggle Wax-Up\tU"}, M{33703, "Ignore Undercut\tI"}, M{33702, "Ignore Colors"},
            kSep, M{32829, "Options..."},
        }},
        M{0, "&Rotation", {
            M{32786, "Free"}, M{33308, "X-Axis"}, M{33309, "Y-Axis"}, M{33310, "Z-Axis"},
        }},
        M{0, "&Objects", {
            M{32825, "Object Info"}, M{32900, "Clear All Objects"}, M{32827, "Delete Objects"},
            kSep, M{33042, "Show Objects"}, M{33043, "Hide Objects"}, M{33069, "Toggle Show/Hide\tS"},
            M{33067, "Object Color"}, M{33488, "Mosaic"},
            M{0, "Display", {
                M{33490, "Points"}, M{33491, "Wireframe"}, M{33492, "Flat Shaded"}, M{33493, "Smooth Shaded"},
                M{33494, "Transparent"}, M{33495, "Shaded Wireframe"},
            }},
            M{0, "Meshes", {
                M{33054, "Flat-Shaded"}, M{33055, "Gouraud-Shaded"}, M{33051, "Wireframe"}, M{33050, "Points"},
                M{33056, "Transparent"}, M{33215, "Flat - Wireframe"}, M{33049, "Mosaic"},
            }},
            kSep, M{32909, "Set Rotation Point"}, M{32926, "Point Distance 3D"}, M{33500, "Point Distance 2D"},
        }},
        M{0, "&Preparation", {
            M{33668, "Improve Working Model"}, M{33616, "Insertion Directon"}, M{33617, "Block Out"},
            M{33618, "Block Out Manual"}, M{33619, "Expose Undercuts"}, M{33620, "Finalize Model"},
        }},
        M{0, "&Construction", {
            M{33628, "Retention Area"}, M{33664, "Retention Area (Lower Jaw)"}, M{33630, "Upper Base"},
            M{33632, "Lower Base"}, M{33631, "Clasp"}, M{33634, "Occlusal Rest"}, M{33633, "Connector"},
            M{33636, "Finish Line"}, M{33640, "Retention"}, M{33641, "Library Tooth"},
            M{33672, "Telescopic Crown"}, M{33692, "Connector (Crowns)"}, M{33654, "Stabilizer"},
            M{33708, "Import Geometry"}, M{33709, "Import Crown"}, M{33712, "Automated Construction"},
            M{33701, "Edit Element"},
            kSep, M{33660, "Add Control Points\tA "}, M{33713, "Marking Colors..."},
        }},
        M{0, "F&inishing", {
            M{33642, "Merge Elements"}, M{33700, "Separate Elements"}, M{33665, "Remove Penetration"},
            M{33685, "Insert Cut"}, M{33699, "Partial Reduction"}, M{33686, "Retention Beads"},
            M{33648, "Finalize Casting"}, M{33691, "Edit Contact Points"},
        }},
        M{0, "&Analysis", {
            M{33626, "Occlusion Plot\tCtrl+O"}, M{33662, "Material Thickness"},
        }},
        M{0, "TestFunc", {
            M{33681, "Anatomic Crown"}, M{33684, "Anatomic Crown II"}, M{33682, "Anatomic Freeforming"},
            M{33683, "Anatomic Reduction"}, M{33690, "Anatomic Reduction II"},
        }},
        M{0, "&Help", {
            M{57667, "&Contents\tF1"}, M{57666, "&Index"}, M{33478, "&Search"}, kSep, M{57664, "&About..."},
        }},
    };
}
} // namespace

// Gives out a reference to one shared, read-only menu that lives until the program ends. Callers
// must not free it, and need a copy of their own to alter entries.
const std::vector<CQNLMenuItem>& QnlMainMenu()
{
    // As a function-local static the tree is built on the first call only, and C++ guarantees a
    // single initialization even if several threads make that call at once.
    static const std::vector<CQNLMenuItem> menu = BuildMainMenu();
    return menu;
}

// Each row holds two ids for the bar and then its buttons from left to right, as command ids.
// These are the ids the menu uses, so a button and its menu entry stand for the same command. The
// exception is 33707, which has a button and a tip but no menu entry.
const std::vector<CQNLToolBarTemplate>& QnlToolBars()
{
    // A 0 in a button list is no command but the gap between two groups: in the first bar it parts
    // 33645 (Export Casting) from 32900 (Clear All Objects). Any other number added here also
    // needs a row in QnlCommandTip, or the tip for that button comes back empty.
    static const std::vector<CQNLToolBarTemplate> bars = {
        {59392, 145, {33621, 33615, 33625, 33645, 0, 32900, 32827, 32926, 33626, 33662, 57643, 0, 32825}},
        {59394, 146, {33308, 33309, 33310, 32786, 0, 32805, 32797, 32910, 0, 33296, 33297, 33298, 33299, 33300,
                      33301, 33302, 0, 33479, 33158, 57607}},
        {59395, 147, {33067, 33042, 33043, 33488, 0, 33490, 33491, 33492, 33493, 33494, 33495}},
        {59396, 199, {33668, 33616, 33617, 33618, 33619, 33620, 0, 33628, 33664, 33630, 33632, 33631, 33634,
                      33633, 33636, 33640, 33641, 33672, 33692, 33654, 33708, 33709, 33712, 33701, 33707, 0,
                      33642, 33700, 33665, 33685, 33699, 33686, 33648, 33691}},
    };
    return bars;
}

// Pairs a key, written as text, with the command it triggers. Every shortcut shown in the menu has
// its row here. The reverse does not hold: the four arrow keys, Alt+2 and Ctrl+Shift+E lead to ids
// that neither the menu nor the tool bars contain, so removing one of those rows leaves its
// command without an entry in these tables.
const std::vector<CQNLAccelerator>& QnlAccelerators()
{
    // Modifiers are part of the key and tell rows apart: "S" toggles show and hide (33069) while
    // "Shift+S" stores the viewport (32828), and "C" toggles the primary crowns (33677) while
    // "Ctrl+C" snaps the screen (33158). A new key must differ from the existing rows as a whole
    // combination.
    static const std::vector<CQNLAccelerator> accelerators = {
        {"Ctrl+Z", 57643},  {"Ctrl+P", 57607},  {"F6", 32805},      {"Ctrl+F2", 33296}, {"Ctrl+F3", 33297},
        {"Ctrl+F4", 33298}, {"Ctrl+F5", 33299}, {"Ctrl+F6", 33300}, {"Ctrl+F7", 33301}, {"Ctrl+F8", 33302},
        {"Shift+S", 32828}, {"Shift+R", 32821}, {"Ctrl+C", 33158},  {"Up", 32793},      {"Down", 32794},
        {"Left", 32795},    {"Right", 32796},   {"Ctrl+O", 33626},  {"A", 33660},       {"T", 33637},
        {"H", 33657},       {"G", 33669},       {"M", 33674},       {"C", 33677},       {"D", 33693},
        {"W", 33687},       {"U", 33696},       {"S", 33069},       {"I", 33703},       {"Alt+2", 32904},
        {"Ctrl+Shift+E", 33646}, {"F1", 57667},
    };
    return accelerators;
}

// Looks up the tip text of a command and returns it as a string the caller owns. An id without a
// row, such as 32870 (Import) or the 0 of a tool bar gap, gives an empty string and no error.
std::string QnlCommandTip(unsigned id)
{
    // Built once, on the first call. The texts are separate from the menu captions and may differ
    // on purpose of space or wording: 33308 is "X-Axis" in the menu and "Rotate Screen X" here, so
    // renaming a command means editing both. Each id may appear once only, because a map built
    // from a list keeps a single entry per key and drops the repeat silently.
    static const std::map<unsigned, const char*> tips = {
        {33621, "New Order"}, {33615, "Open Order"}, {33625, "Save Order"}, {33645, "Export Casting"},
        {32900, "Clear All Objects"}, {32827, "Delete Objects"}, {32926, "Point Distance 3D"},
        {33626, "Occlusion Plot"}, {33662, "Material Thickness"}, {57643, "Undo"}, {32825, "Object Info"},
        {33308, "Rotate Screen X"}, {33309, "Rotate Screen Y"}, {33310, "Rotate Screen Z"}, {32786, "Rotate Free"},
        {32788, "Move"}, {32791, "Zoom"}, {32792, "Nothing"},
        {32805, "Center View"}, {32797, "Reset View"}, {32910, "Rectangular Zoom"}, {33296, "Top"},
        {33297, "Bottom"}, {33298, "Left"}, {33299, "Right"}, {33300, "Front"}, {33301, "Back"},
        {33302, "Isometric"}, {32799, "XY Projection"}, {32802, "YZ Projection"}, {32801, "XZ Projection"},
        {33479, "Draw Grid"}, {33158, "Snap Screen"}, {57607, "Print"}, {33348, "Draw Origin"},
        {33067, "Object Color"}, {33042, "Show Objects"}, {33043, "Hide Objects"}, {33488, "Mosaic"},
        {33490, "Points"}, {33491, "Wireframe"}, {33492, "Flat Shaded"}, {33493, "Smooth Shaded"},
        {33494, "Transparent"}, {33495, "Shaded Wireframe"},
        {33668, "Improve Working Model"}, {33616, "Insertion Direction"}, {33617, "Block Out"},
        {33618, "Block Out Manual"}, {33619, "Expose Undercuts"}, {33620, "Finalize Model"},
        {33628, "Retention Area"}, {33664, "Retention Area (Lower Jaw)"}, {33630, "Upper Base"},
        {33632, "Lower Base"}, {33631, "Clasp"}, {33634, "Occlusal Rest"}, {33633, "Connector"},
        {33636, "Finish Line"}, {33640, "Retention"}, {33641, "Library Tooth"}, {33672, "Telescopic Crown"},
        {33692, "Connector (Crowns)"}, {33654, "Stabilizer"}, {33708, "Import Geometry"},
        {33709, "Import Crown"}, {33712, "Automated Construction"}, {33701, "Edit Element"},
        {33707, "PEEK Defaults"}, {33642, "Merge Elements"}, {33700, "Separate Elements"},
        {33665, "Remove Penetration"}, {33685, "Insert Cut"}, {33699, "Partial Reduction"},
        {33686, "Retention Beads"}, {33648, "Finalize Casting"}, {33691, "Edit Contact Points"},
    };
    // find is used because operator[] would insert a missing id and so is not available on a const
    // map.
    auto it = tips.find(id);
    // The end check must come before it->second is read, since the end iterator refers to no
    // entry.
    return it == tips.end() ? std::string() : std::string(it->second);
}
