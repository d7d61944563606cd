#pragma once

// Modified nodal analysis of a linear network at one complex frequency: the independent reference
// against which the filters' transfer functions are checked. The network is written from its
// schematic, element by element; nothing here knows the filters' coefficient formulas.

#include <complex>
#include <utility>
#include <vector>

namespace testsupport
{
class NodalNetwork
{
public:
    using Complex = std::complex<double>;

    // Node 0 is ground; nodes 1 to numNodes - 1 carry unknown voltages.
    static constexpr int ground = 0;

    explicit NodalNetwork (int nodes)
        : numNodes (nodes)
    {
    }

    // A two-terminal element of admittance y between nodes p and q.
    void admittance (int p, int q, Complex y) { elements.push_back ({p, q, y}); }
    void resistor (int p, int q, double ohms) { admittance (p, q, 1.0 / ohms); }
    void capacitor (int p, int q, double farads, Complex s) { admittance (p, q, s * farads); }

    // An ideal voltage source holding node p at `volts` against ground.
    void voltageSource (int p, Complex volts) { sources.push_back ({p, volts}); }

    // An ideal op-amp: it drives `output` with whatever current holds V(plus) = V(minus).
    void idealOpAmp (int plus, int minus, int output) { opAmps.push_back ({plus, minus, output}); }

    // The voltage of every node (index 0, ground, is 0).
    std::vector<Complex> solve() const
    {
        // Unknowns: the voltages of nodes 1.., then one current per source and per op-amp.
        const int numVoltages = numNodes - 1;
        const int n = numVoltages + (int)sources.size() + (int)opAmps.size();
        std::vector<std::vector<Complex>> a ((size_t)n, std::vector<Complex> ((size_t)n + 1));

        const auto at = [&a] (int row, int column) -> Complex& { return a[(size_t)row][(size_t)column]; };
        const auto rhs = [&a, n] (int row) -> Complex& { return a[(size_t)row][(size_t)n]; };

        // Kirchhoff's current law at each node: row node - 1 sums the currents leaving it.
        for (const auto& e : elements)
        {
            if (e.p != ground)
                at (e.p - 1, e.p - 1) += e.y;
            if (e.q != ground)
                at (e.q - 1, e.q - 1) += e.y;
            if (e.p != ground && e.q != ground)
            {
                at (e.p - 1, e.q - 1) -= e.y;
                at (e.q - 1, e.p - 1) -= e.y;
            }
        }

        int row = numVoltages;

        for (const auto& source : sources)
        {
            at (source.p - 1, row) += 1.0; // the source's current enters its node
            at (row, source.p - 1) = 1.0;  // V(p) = volts
            rhs (row) = source.volts;
            ++row;
        }

        for (const auto& opAmp : opAmps)
        {
            at (opAmp.output - 1, row) += 1.0; // the output current enters the output node
            if (opAmp.plus != ground)
                at (row, opAmp.plus - 1) += 1.0; // V(plus) - V(minus) = 0
            if (opAmp.minus != ground)
                at (row, opAmp.minus - 1) -= 1.0;
            ++row;
        }

        // Gaussian elimination with partial pivoting, then back substitution.
        for (int c = 0; c < n; ++c)
        {
            int pivot = c;
            for (int r = c + 1; r < n; ++r)
                if (std::abs (at (r, c)) > std::abs (at (pivot, c)))
                    pivot = r;
            std::swap (a[(size_t)c], a[(size_t)pivot]);

            for (int r = c + 1; r < n; ++r)
            {
                const Complex factor = at (r, c) / at (c, c);
                for (int k = c; k <= n; ++k)
                    at (r, k) -= factor * at (c, k);
            }
        }

        std::vector<Complex> x ((size_t)n);
        for (int r = n - 1; r >= 0; --r)
        {
            Complex sum = rhs (r);
            for (int k = r + 1; k < n; ++k)
                sum -= at (r, k) * x[(size_t)k];
            x[(size_t)r] = sum / at (r, r);
        }

        std::vector<Complex> voltages ((size_t)numNodes);
        for (int node = 1; node < numNodes; ++node)
            voltages[(size_t)node] = x[(size_t)node - 1];
        return voltages;
    }

private:
    struct Element
    {
        int p, q;
        Complex y;
    };
    struct Source
    {
        int p;
        Complex volts;
    };
    struct OpAmp
    {
        int plus, minus, output;
    };

    int numNodes;
    std::vector<Element> elements;
    std::vector<Source> sources;
    std::vector<OpAmp> opAmps;
};
} // namespace testsupport
