/*
 * Collects check functions as their objects are constructed and later gathers the non-empty texts
 * they return.
 */
#include "app/program/QnlStartupChecks.h"

CQNLStartupCheck::CQNLStartupCheck(Check check)
{
    if (check)
        Checks().push_back(check);
}

std::vector<CQNLStartupCheck::Check>& CQNLStartupCheck::Checks()
{
    // Created on first use, so checks constructed during the static initialization of any source
    // file find the list ready.
    static std::vector<Check> checks;
    return checks;
}

std::vector<std::string> CQNLStartupCheck::Run()
{
    std::vector<std::string> texts;
    for (Check check : Checks()) {
        std::string text = check();
        if (!text.empty())
            texts.push_back(std::move(text));
    }
    return texts;
}
