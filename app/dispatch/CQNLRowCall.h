#pragma once
// The operation of a dispatcher row that calls a member of a framework function class: the
// call makes one instance of the class for the run, gives it the document and calls the member
// with the arguments the row gathered, in the row's order. A parameter
// `const std::vector<CQNLObject*>&` takes a whole selection, a `CQNLObject*` one object, and a
// pointer to one kind of object (`CObjTriMesh*`) one object of that kind: when the object is
// of another kind the member is not called. A selection parameter given the first object of a
// stage receives that object alone.
//
//   .operation = QnlRowCall("CQNLClipMesh::ClipMeshCommand", {EQnlRowArg::kFirstOf1, EQnlRowArg::kStage2},
//                           &CQNLClipMesh::ClipMeshCommand)

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/dispatch/CQNLCommandRows.h"
#include "core/model/CQNLObject.h"

class CQNLDoc;

namespace qnl_row_call {

template <class Param>
constexpr bool kIsSelection = std::is_same_v<std::remove_cvref_t<Param>, std::vector<CQNLObject*>>;

// The gathered argument as the parameter takes it: a selection parameter given one object gets
// a selection of that object alone (none for a null object); a parameter that points to one
// kind of object gets the object cast to it (null when it is of another kind).
template <class Param>
auto Argument(const CQNLRowArgs& args, size_t i) -> std::conditional_t<kIsSelection<Param>, std::vector<CQNLObject*>, Param>
{
    if constexpr (kIsSelection<Param>) {
        if (!args.IsObject(i))
            return args.Objects(i);
        return args.Object(i) ? std::vector<CQNLObject*>{args.Object(i)} : std::vector<CQNLObject*>{};
    } else if constexpr (std::is_same_v<Param, CQNLObject*>) {
        return args.Object(i);
    } else {
        return dynamic_cast<Param>(args.Object(i));
    }
}

// Whether every object a typed parameter asks for is of its kind.
template <class Param>
bool Fits(const CQNLRowArgs& args, size_t i)
{
    if constexpr (kIsSelection<Param> || std::is_same_v<Param, CQNLObject*>)
        return true;
    else
        return dynamic_cast<Param>(args.Object(i)) != nullptr;
}

template <class Func, class Member, class... Params, size_t... I>
void Call(Func& func, Member member, const CQNLRowArgs& args, std::index_sequence<I...>)
{
    if ((... && Fits<Params>(args, I)))
        (func.*member)(Argument<Params>(args, I)...);
}

} // namespace qnl_row_call

template <class Func, class Result, class... Params>
CQNLRowOperation QnlRowCall(std::string name, std::vector<EQnlRowArg> args, Result (Func::*member)(Params...))
{
    static_assert((... && (qnl_row_call::kIsSelection<Params> ||
                           (std::is_pointer_v<Params> && std::is_base_of_v<CQNLObject, std::remove_pointer_t<Params>>))),
                  "a row hands over selections and objects only");
    return {std::move(name), std::move(args), [member](CQNLDoc& doc, const CQNLRowArgs& gathered) {
                Func func;
                func.m_pDoc = &doc;
                qnl_row_call::Call<Func, decltype(member), Params...>(func, member, gathered,
                                                                      std::index_sequence_for<Params...>{});
            }};
}
