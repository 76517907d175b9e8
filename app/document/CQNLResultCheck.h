#pragma once
// The one check where command results enter the document. Made before a command (or an
// outermost handler of the window system) runs, it notes the document's objects and undo
// step; Accept then looks at the objects that entered the document since. When one holds
// coordinates that are not numbers (NaN or infinite; every box, distance and save of it would
// fail, and the order reader refuses it), the result is refused: the undo step begun since is
// taken back and emptied, objects added outside any step are deleted, and the user is told
// which result of which command. The document is then as it was before the command.

#include <set>
#include <string>
#include <utility>

class CQNLDoc;
class CQNLObject;

class CQNLResultCheck {
public:
    explicit CQNLResultCheck(CQNLDoc& doc);
    // True when every object that entered since holds finite coordinates; otherwise refuses
    // them as above and returns false. command names the command for the message when it
    // began no undo step of its own (a step's name is used when one began).
    bool Accept(const std::string& command);

private:
    CQNLDoc& m_Doc;
    std::set<std::pair<const CQNLObject*, int>> m_Before; // object and its id
    unsigned m_nStepSerial = 0;
};
