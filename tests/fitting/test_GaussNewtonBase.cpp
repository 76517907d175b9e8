// The Gauss-Newton loop of the fitting base, driven by a fit whose errors follow a script: the
// choice of the best set, the stop rules, fixed parameters and failures.
#include <gtest/gtest.h>

#include <vector>

#include "core/math/CMathFloatMatrix.h"
#include "core/math/CMathFloatVector.h"
#include "fitting/CQNLFitBase.h"
#include "tests/support/LogCapture.h"

namespace {

// Two parameters, one point with two residual rows: the first residual of evaluation j is
// script[j], the second 0, and the Jacobian is the identity, so each step adds script[j] to
// parameter 0. The error of evaluation j is |script[j]|.
class CScriptedFit : public CQNLFitBase {
public:
    explicit CScriptedFit(std::vector<float> script, int failAt) : m_Script(std::move(script)), m_nFailAt(failAt) {}

    int CreateResultObject(CQNLObject*, const CMathFloatVector&) override { return 0; }
    int CalcStartValues(CObjPtCloud*, CMathFloatVector& params, const Mask& fixed) override
    {
        for (int k = 0; k < 2; ++k)
            if (IsFree(fixed, k))
                params[k] = 0.0f;
        return 0;
    }
    int ParameterCount() const override { return 2; }
    int CalcJacobian(CObjPtCloud*, const CMathFloatVector&, const Mask& fixed, CMathFloatMatrix& J) override
    {
        m_nColumns = J.GetCols();
        if (m_nEvaluations == m_nFailAt)
            return -1;
        for (int k = 0, c = 0; k < 2; ++k)
            if (IsFree(fixed, k))
                J(k, c++) = 1.0f;
        return 0;
    }
    int CalcResiduals(CObjPtCloud*, const CMathFloatVector&, CMathFloatVector& residuals) override
    {
        residuals[0] = m_Script[static_cast<std::size_t>(m_nEvaluations++)];
        residuals[1] = 0.0f;
        return 0;
    }
    int ResidualDims() const override { return 2; }

    std::vector<float> m_Script;
    int m_nFailAt;
    int m_nEvaluations = 0;
    int m_nColumns = -1;
};

CObjPtCloud OnePoint()
{
    CObjPtCloud cloud;
    cloud.AddPoint(CQNLPt());
    cloud.AddPoint(CQNLPt());
    cloud.CalcBoundingBox();
    return cloud;
}

struct LoopCase {
    const char* name;
    std::vector<float> script;
    int failAt;
    int result;
    float x;        // parameter 0 handed back
    int evaluations;
};

// Errors that keep falling by more than 0.1 % after the second evaluation.
std::vector<float> Falling(std::vector<float> head)
{
    for (float e = 2.5f; head.size() < 20; e -= 0.05f)
        head.push_back(e);
    return head;
}

} // namespace

TEST(GaussNewtonBase, BestSetStopRulesAndFailures)
{
    const std::vector<LoopCase> cases = {
        // Evaluation 1 (after one step of 4) has the smallest error: its set comes back.
        {"best at iteration 1", Falling({4.0f, 1.0f, 3.0f}), -1, 0, 4.0f, 20},
        // Every error below the last: 20 evaluations, the last evaluated set (the step after
        // the last evaluation is dropped).
        {"keeps falling", Falling({4.0f, 3.5f, 3.0f}), -1, 0, 44.5f, 20},
        // Start values within 1e-6: one evaluation, the start values.
        {"exact start", {5e-7f, 1.0f}, -1, 0, 0.0f, 1},
        // Three changes below 0.1 % in a row stop the loop.
        {"flat", {1.0f, 0.9999f, 0.9998f, 0.9997f, 0.5f}, -1, 0, 1.0f + 0.9999f + 0.9998f, 4},
        // A failure hands back the best set so far, not the last iterate.
        {"fails later", Falling({4.0f, 1.0f, 3.0f}), 3, -1, 4.0f, 3},
        {"fails at once", {1.0f}, 0, -1, 0.0f, 0},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptedFit fit(c.script, c.failAt);
        CObjPtCloud cloud = OnePoint();
        CMathFloatVector params(2);
        params[0] = 0.0f;
        EXPECT_EQ(fit.GaussNewton(&cloud, params, CQNLFitBase::Mask(2, false)), c.result);
        EXPECT_NEAR(params[0], c.x, 1e-4f);
        EXPECT_EQ(fit.m_nEvaluations, c.evaluations);
    }
}

TEST(GaussNewtonBase, AStepThatCannotBeSolvedIsAFailure)
{
    // One point with one residual row cannot give two unknowns: the solve fails. That is a
    // failure with the start values handed back, not a zero step that passes for convergence.
    class COneRowFit : public CScriptedFit {
    public:
        COneRowFit() : CScriptedFit(Falling({4.0f}), -1) {}
        int CalcJacobian(CObjPtCloud*, const CMathFloatVector&, const Mask&, CMathFloatMatrix& J) override
        {
            J(0, 0) = J(0, 1) = 1.0f;
            return 0;
        }
        int CalcResiduals(CObjPtCloud*, const CMathFloatVector&, CMathFloatVector& residuals) override
        {
            residuals[0] = m_Script[static_cast<std::size_t>(m_nEvaluations++)];
            return 0;
        }
        int ResidualDims() const override { return 1; }
    };
    CMonitorLogCapture log;
    COneRowFit fit;
    CObjPtCloud cloud;
    cloud.AddPoint(CQNLPt());
    CMathFloatVector params(2);
    params[0] = 1.5f;
    EXPECT_EQ(fit.GaussNewton(&cloud, params, CQNLFitBase::Mask(2, false)), -1);
    EXPECT_EQ(params[0], 1.5f);
    EXPECT_EQ(fit.m_nEvaluations, 1);
    EXPECT_TRUE(log.Has("Gauss-Newton step could not be solved\n"));
    EXPECT_FALSE(log.Has("**End fitting**"));
}

TEST(GaussNewtonBase, FixedParameterKeepsItsValueAndHasNoColumn)
{
    CScriptedFit fit(Falling({4.0f, 3.0f}), -1);
    CObjPtCloud cloud = OnePoint();
    CMathFloatVector params(2);
    params[1] = 7.25f;
    CQNLFitBase::Mask fixed = {false, true};
    ASSERT_EQ(fit.FitCloud(&cloud, params, fixed), 0);
    EXPECT_EQ(params[1], 7.25f);
    EXPECT_EQ(fit.m_nColumns, 1);
}

TEST(GaussNewtonBase, LogsTheIteration)
{
    CMonitorLogCapture log;
    CScriptedFit fit({0.5f, 0.25f, 1e-7f}, -1);
    CObjPtCloud cloud = OnePoint();
    CMathFloatVector params(2);
    ASSERT_EQ(fit.GaussNewton(&cloud, params, CQNLFitBase::Mask(2, false)), 0);
    // The error is the root-mean-square over the cloud's two points.
    for (const char* line : {"**Start Gauss-Newton iteration**\n", " 0: average error: 0.353553\n",
                             " 1: average error: 0.176777\n", "Diffquot: 1.000000\n", "Stopped due to val < limit",
                             "**End fitting**\n"})
        EXPECT_TRUE(log.Has(line)) << line;
}
