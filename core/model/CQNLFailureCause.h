#pragma once
// The cause of an algorithm's last failure, in words the user understands ("the opening of the
// stump has 312 edges, more than one triangulation closes"). The innermost step that fails
// names it; the steps around it pass the failure on without a cause of their own, so the first
// cause noted stays. The command that called the algorithm shows it after its error text:
//
//     m_Failure.Clear();
//     if (step() != 0) return m_Failure.Fail("no part could be grown");  // in the algorithm
//     Fail(result, algorithm.m_Failure.Named("Error meshing cloud"));      // in its command

#include <string>
#include <utility>

class CQNLFailureCause {
public:
    void Clear() { m_Text.clear(); }
    // Notes the cause unless one is noted already; -1, the failure code to return.
    int Fail(std::string cause)
    {
        if (m_Text.empty())
            m_Text = std::move(cause);
        return -1;
    }
    const std::string& Text() const { return m_Text; }
    // "<error>: <cause>", or the error alone while no cause is noted.
    std::string Named(const std::string& error) const { return m_Text.empty() ? error : error + ": " + m_Text; }

private:
    std::string m_Text;
};
