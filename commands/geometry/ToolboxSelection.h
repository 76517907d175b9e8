#pragma once
// Checks of the selections the curve and scan commands of the mesh toolbox receive from the
// dispatcher: the objects of the kind a command works on, and the refusal (with the reason told
// to the user) of a selection without one, or with more than one where one is needed.

#include <vector>

#include "core/model/CQNLObject.h"
#include "commands/geometry/CQNLToolboxCommand.h"

namespace toolbox {

inline constexpr const char* kNoPolyline = "Please select a polyline!";
inline constexpr const char* kOnePolyline = "Please select just one polyline!";
inline constexpr const char* kOneMesh = "Please select just one mesh!";
inline constexpr const char* kNoScanCloud = "Please select a scan point cloud!";
inline constexpr const char* kCurveNotOnMesh = "The curve does not lie on the mesh!";

// The objects of kind T in selection order (a copy: the document forgets objects in its stage
// selections when a command replaces them). Other kinds are left out.
template <class T>
std::vector<T*> SelectedOfKind(const std::vector<CQNLObject*>& selection)
{
    std::vector<T*> out;
    for (CQNLObject* object : selection)
        if (auto* typed = dynamic_cast<T*>(object))
            out.push_back(typed);
    return out;
}

// The objects of kind T of the selection; refused (message shown, empty result) when there is
// none (the text none), or, with a text many, when there is more than one.
template <class T>
std::vector<T*> AcceptSelection(const std::vector<CQNLObject*>& selection, const char* none,
                                const char* many = nullptr)
{
    std::vector<T*> out = SelectedOfKind<T>(selection);
    if (out.empty())
        CQNLToolboxCommand::Refuse(none);
    else if (many && out.size() > 1) {
        CQNLToolboxCommand::Refuse(many);
        out.clear();
    }
    return out;
}

} // namespace toolbox
