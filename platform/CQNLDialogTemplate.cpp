#include "platform/CQNLDialogTemplate.h"

#include <map>

namespace {
std::map<int, const CQNLDialogTemplate*>& Registered()
{
    static std::map<int, const CQNLDialogTemplate*> templates;
    return templates;
}
} // namespace

const CQNLDialogTemplate* QnlFindDialogTemplate(int id)
{
    auto it = Registered().find(id);
    if (it != Registered().end())
        return it->second;
    for (const CQNLDialogTemplate* t : QnlProgramDialogTemplates())
        if (t->id == id)
            return t;
    return nullptr;
}

void QnlRegisterDialogTemplate(const CQNLDialogTemplate* dialogTemplate)
{
    if (dialogTemplate)
        Registered()[dialogTemplate->id] = dialogTemplate;
}
