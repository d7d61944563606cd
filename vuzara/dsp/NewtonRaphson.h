#pragma once

namespace vuzara
{
// Base of the stages that solve a nonlinear node by Newton-Raphson iteration: a concrete stage
// supplies evaluate, the residual of its node equation at x.
template <typename T>
class NewtonRaphson
{
public:
    virtual ~NewtonRaphson() = default;
    virtual T evaluate (T x) = 0;
};

extern template class NewtonRaphson<double>;
} // namespace vuzara
