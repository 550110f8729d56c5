#pragma once

// The network step and the activations written once over a vector type.
// Each path's translation unit defines LSTM_KERNEL_TARGET (its function
// attribute, or nothing) and an operations struct V, then includes this file;
// everything here has internal linkage, so the paths never share code that was
// compiled for another instruction set.
//
// V provides: reg, mask, width, gates_per_pass (gates per pass of the
// recurrent product), pair_groups_per_pass (vectors of a row per pass of the
// product when two networks run together; not used at width 1),
// own_gate_sums (true when V computes the gate sums itself, in
// V::gate_sums_pass, as it must when its width does not divide 40),
// tail_ops (the operations for the last values of a row when the width does
// not divide 40; V itself otherwise), load/store (unaligned), set1, zero, add,
// sub, mul, div, neg, abs, or_sign, madd (a * b + c, fused or not), nmadd
// (c - a * b, fused or not), lt/ge/le, blend(m, if_true, if_false), any, all,
// hsum, min/max (returning the second operand when either is NaN), round
// (nearest integer, ties to even, as a float) and scale(e, k) (e * 2^k for e
// in [0.7, 1.5] and an integer k in [-126, 127]).

#include "model/LSTMKernels.h"

#include <cstddef>
#include <cstring>
#include <limits>

#ifndef LSTM_KERNEL_TARGET
#error "define LSTM_KERNEL_TARGET before including LSTMKernelBody.h"
#endif

namespace
{
namespace activation
{
constexpr float exp_limit = 88.3762589f;
constexpr float exp_floor = -87.0f;
constexpr float log2_e = 1.44269502f;
constexpr float ln2_high = 0.693359375f;
constexpr float ln2_low = 0.000212194442f;
constexpr float exp_p0 = 0.5f;
constexpr float exp_p1 = 0.166662768f;
constexpr float exp_p2 = 0.0416654013f;
constexpr float exp_p3 = 0.00839556288f;
constexpr float exp_p4 = 0.00139977958f;
constexpr float tanh_poly_limit = 0.625f;
constexpr float tanh_q0 = -0.333332807f;
constexpr float tanh_q1 = 0.133314416f;
constexpr float tanh_q2 = -0.0537397154f;
constexpr float tanh_q3 = 0.020639088f;
constexpr float tanh_q4 = -0.00570498873f;
} // namespace activation

template <class V>
struct LSTMKernelBody
{
    using reg = typename V::reg;
    using mask = typename V::mask;
    static constexpr int width = V::width;

    // A row of 40 values is split into full vectors and, when the width does
    // not divide 40, a last group handled by V::tail_ops, whose width must be
    // the remainder.
    static constexpr int groups = lstm_hidden_size / width;
    static constexpr int tail_start = groups * width;
    static constexpr bool has_tail = tail_start < lstm_hidden_size;
    static_assert (! has_tail || tail_start + V::tail_ops::width == lstm_hidden_size, "tail width must fill the row");

    // The sums of one network's gates in a step: [gate][unit].
    using Sums = float[lstm_gate_count][lstm_hidden_size];

    // e^x for sigmoid and tanh: +inf from exp_limit up, NaN for NaN. Arguments
    // below exp_floor are raised to it: there e^x < 1.7e-38, so 1 + e^x
    // rounds to 1 and sigmoid is the same as with e^x = 0, and tanh never
    // passes a negative argument. The raised floor keeps k >= -126, so every
    // path may scale by 2^k in the exponent field without wrapping.
    LSTM_KERNEL_TARGET static inline reg exp (reg x) noexcept
    {
        using namespace activation;
        const reg xc = V::max (V::set1 (exp_floor), x);
        const reg k = V::round (V::mul (xc, V::set1 (log2_e)));
        // k * ln2_high is exact, so a fused form of x - k * ln2_high gives the
        // same value as the separate one.
        const reg r = V::add (V::nmadd (k, V::set1 (ln2_high), xc), V::mul (k, V::set1 (ln2_low)));
        return V::blend (V::ge (x, V::set1 (exp_limit)), V::set1 (std::numeric_limits<float>::infinity()), exp_reduced (r, k));
    }

    // exp(-a), the same value bit for bit, without negating a first: with
    // c = min(-exp_floor, a), -c is the raised argument, -c * log2_e rounds
    // to the negative of c * log2_e, and -c - k * ln2_high to the negative of
    // c + k * ln2_high.
    LSTM_KERNEL_TARGET static inline reg exp_of_negative (reg a) noexcept
    {
        using namespace activation;
        const reg c = V::min (V::set1 (-exp_floor), a);
        const reg k = V::round (V::mul (c, V::set1 (-log2_e)));
        const reg r = V::sub (V::mul (k, V::set1 (ln2_low)), V::madd (k, V::set1 (ln2_high), c));
        return V::blend (V::le (a, V::set1 (-exp_limit)), V::set1 (std::numeric_limits<float>::infinity()), exp_reduced (r, k));
    }

    // 2^k * e^r for the reduced argument r.
    LSTM_KERNEL_TARGET static inline reg exp_reduced (reg r, reg k) noexcept
    {
        using namespace activation;
        // Horner steps of the polynomial may be fused where the path has fused
        // multiply-add.
        reg p = V::set1 (exp_p4);
        p = V::madd (r, p, V::set1 (exp_p3));
        p = V::madd (r, p, V::set1 (exp_p2));
        p = V::madd (r, p, V::set1 (exp_p1));
        p = V::madd (r, p, V::set1 (exp_p0));
        const reg e = V::add (V::set1 (1.0f), V::madd (V::mul (r, r), p, r));
        return V::scale (e, k);
    }

    LSTM_KERNEL_TARGET static inline reg sigmoid (reg a) noexcept
    {
        const reg one = V::set1 (1.0f);
        return V::div (one, V::add (one, exp_of_negative (a)));
    }

    // The polynomial below 0.625 and 1 - 2 / (e^2t + 1) from there on, with
    // t = |a|; each branch is evaluated only when a lane of the group needs it.
    LSTM_KERNEL_TARGET static inline reg tanh (reg a) noexcept
    {
        return tanh_of<true> (a);
    }

    // The same values with both branches evaluated for every group: more
    // work, but no branch for the processor to mispredict, which pays where
    // the activations of two networks run side by side.
    LSTM_KERNEL_TARGET static inline reg tanh_unbranched (reg a) noexcept
    {
        return tanh_of<false> (a);
    }

    template <bool skip_unneeded>
    LSTM_KERNEL_TARGET static inline reg tanh_of (reg a) noexcept
    {
        using namespace activation;
        const reg t = V::abs (a);
        const mask small = V::lt (t, V::set1 (tanh_poly_limit));
        reg polynomial = V::zero();
        reg exponential = V::zero();
        if (! skip_unneeded || V::any (small))
        {
            const reg z = V::mul (t, t);
            reg q = V::set1 (tanh_q4);
            q = V::madd (z, q, V::set1 (tanh_q3));
            q = V::madd (z, q, V::set1 (tanh_q2));
            q = V::madd (z, q, V::set1 (tanh_q1));
            q = V::madd (z, q, V::set1 (tanh_q0));
            polynomial = V::add (V::mul (V::mul (q, z), t), t);
        }
        if (! skip_unneeded || ! V::all (small))
        {
            const reg one = V::set1 (1.0f);
            exponential = V::sub (one, V::div (V::set1 (2.0f), V::add (exp (V::add (t, t)), one)));
        }
        return V::or_sign (V::blend (small, polynomial, exponential), a);
    }

    // The sums of every gate of one network, in passes over V::gates_per_pass
    // gates whose accumulators stay in registers.
    template <std::size_t N>
    LSTM_KERNEL_TARGET static inline void gate_sums (const LSTMModel<N>& w, LSTMModel<N>* const (&m)[1],
                                                     const float* const (&x)[1], Sums (&sums)[1]) noexcept
    {
        if constexpr (V::own_gate_sums)
            V::template gate_sums_pass<1, lstm_gate_count> (w, m, x, 0, sums);
        else
            for (int first = 0; first < lstm_gate_count; first += V::gates_per_pass)
                gate_sums_pass<1, V::gates_per_pass, groups> (w, m, x, first, 0, sums);
    }

    // The sums of every gate of two networks that share the weights of `w`,
    // in passes over one gate and V::pair_groups_per_pass vectors of its row,
    // each weight vector loaded once for both.
    template <std::size_t N>
    LSTM_KERNEL_TARGET static inline void gate_sums (const LSTMModel<N>& w, LSTMModel<N>* const (&m)[2],
                                                     const float* const (&x)[2], Sums (&sums)[2]) noexcept
    {
        if constexpr (width == 1)
        {
            // Rows of single floats: the compiler vectorises a network's rows
            // on its own, and does so best one network at a time (with shared
            // loads the pair took about 13 % longer than two networks).
            for (std::size_t c = 0; c < 2; ++c)
            {
                LSTMModel<N>* const model[1] = { m[c] };
                const float* const input[1] = { x[c] };
                gate_sums (w, model, input, *reinterpret_cast<Sums (*)[1]> (&sums[c]));
            }
        }
        else
        {
            for (int gate = 0; gate < lstm_gate_count; ++gate)
            {
                if constexpr (V::own_gate_sums)
                    V::template gate_sums_pass<2, 1> (w, m, x, gate, sums);
                else
                {
                    static_assert (groups % V::pair_groups_per_pass == 0, "passes must tile the row");
                    for (int group = 0; group < groups; group += V::pair_groups_per_pass)
                        gate_sums_pass<2, 1, V::pair_groups_per_pass> (w, m, x, gate, group, sums);
                }
            }
        }
    }

    // Keeps `v` in a register: a weight vector loaded once serves both
    // networks, where the compiler would otherwise fold a load of its own
    // into each multiply-add.
    LSTM_KERNEL_TARGET static inline void hold_in_register ([[maybe_unused]] reg& v) noexcept
    {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(_M_X64))
        // An empty statement that only ties v to a register.
        // clang-format off
        __asm__(""
                : "+x"(v));
        // clang-format on
#endif
    }

    // Stores the sums of gates first .. first + gate_count - 1 over the vector
    // groups group .. group + group_count - 1: bias and input terms, then the
    // recurrent product, broadcasting h[k] against the contiguous row of each
    // gate. Each weight vector is loaded once for all channels; every channel
    // sees the operations and the order of a single network.
    template <std::size_t channels, int gate_count, int group_count, std::size_t N>
    LSTM_KERNEL_TARGET static inline void gate_sums_pass (const LSTMModel<N>& w, LSTMModel<N>* const (&m)[channels],
                                                          const float* const (&x)[channels], int first, int group,
                                                          Sums (&sums)[channels]) noexcept
    {
        static_assert (! has_tail, "a path whose width does not divide 40 computes its own gate sums");
        reg acc[static_cast<std::size_t> (gate_count)][static_cast<std::size_t> (group_count)][channels];

#pragma GCC unroll 16
        for (int g = 0; g < gate_count; ++g)
        {
            const int gate = first + g;
#pragma GCC unroll 16
            for (int q = 0; q < group_count; ++q)
            {
                const int unit = (group + q) * width;
#pragma GCC unroll 2
                for (std::size_t c = 0; c < channels; ++c)
                {
                    reg a = V::load (&w.gate_bias[gate][unit]);
                    for (std::size_t k = 0; k < N; ++k)
                        a = V::madd (V::load (&w.input_weights[gate][k][unit]), V::set1 (x[c][k]), a);
                    acc[g][q][c] = a;
                }
            }
        }

        for (int k = 0; k < lstm_hidden_size; ++k)
        {
            reg h[channels];
#pragma GCC unroll 2
            for (std::size_t c = 0; c < channels; ++c)
                h[c] = V::set1 (m[c]->hidden_state[k]);
#pragma GCC unroll 16
            for (int g = 0; g < gate_count; ++g)
#pragma GCC unroll 16
                for (int q = 0; q < group_count; ++q)
                {
                    reg weights = V::load (&w.recurrent_weights[first + g][k][(group + q) * width]);
                    if constexpr (channels > 1)
                        hold_in_register (weights);
#pragma GCC unroll 2
                    for (std::size_t c = 0; c < channels; ++c)
                        acc[g][q][c] = V::madd (weights, h[c], acc[g][q][c]);
                }
        }

#pragma GCC unroll 16
        for (int g = 0; g < gate_count; ++g)
#pragma GCC unroll 16
            for (int q = 0; q < group_count; ++q)
#pragma GCC unroll 2
                for (std::size_t c = 0; c < channels; ++c)
                    V::store (&sums[c][first + g][(group + q) * width], acc[g][q][c]);
    }

    // Applies `function` in place to count values from each of values[c]:
    // whole vectors, then a last group of tail width. Every channel is split
    // at the same places, so each value sees the vector operations it sees
    // with one channel.
    template <reg (*function) (reg) noexcept, typename V::tail_ops::reg (*tail_function) (typename V::tail_ops::reg) noexcept,
              std::size_t channels>
    LSTM_KERNEL_TARGET static inline void map (float* const (&values)[channels], int count) noexcept
    {
        int j = 0;
#pragma GCC unroll 16
        for (; j + width <= count; j += width)
#pragma GCC unroll 2
            for (std::size_t c = 0; c < channels; ++c)
                V::store (values[c] + j, function (V::load (values[c] + j)));
        if constexpr (has_tail)
            if (j < count)
#pragma GCC unroll 2
                for (std::size_t c = 0; c < channels; ++c)
                    V::tail_ops::store (values[c] + j, tail_function (V::tail_ops::load (values[c] + j)));
    }

    // New cell state for units j .. j + width - 1 (the gates already hold
    // their activations).
    template <class Ops, std::size_t N>
    LSTM_KERNEL_TARGET static inline void update_cell (LSTMModel<N>& m, const Sums& sums, int j) noexcept
    {
        const typename Ops::reg c = Ops::add (Ops::mul (Ops::load (&sums[gate_forget][j]), Ops::load (&m.cell_state[j])),
                                              Ops::mul (Ops::load (&sums[gate_input][j]), Ops::load (&sums[gate_candidate][j])));
        Ops::store (&m.cell_state[j], c);
    }

    // New hidden state of `m` for units j .. j + width - 1 (the hidden state
    // holds the output gate).
    template <class Ops, std::size_t N>
    LSTM_KERNEL_TARGET static inline void update_hidden (LSTMModel<N>& m, const float* tanh_cell, int j) noexcept
    {
        Ops::store (&m.hidden_state[j], Ops::mul (Ops::load (&m.hidden_state[j]), Ops::load (&tanh_cell[j])));
    }

    // The dense output for the hidden state h, with the weights of `w`.
    template <std::size_t N>
    LSTM_KERNEL_TARGET static inline float dense_output (const LSTMModel<N>& w, const float* h) noexcept
    {
        using T = typename V::tail_ops;
        reg products = V::zero();
#pragma GCC unroll 16
        for (int q = 0; q < groups; ++q)
            products = V::add (products, V::mul (V::load (h + q * width), V::load (&w.dense_weights[q * width])));
        float dense = V::hsum (products);
        if constexpr (has_tail)
            dense += T::hsum (T::mul (T::load (h + tail_start), T::load (&w.dense_weights[tail_start])));
        return dense + w.dense_bias;
    }

    // Advances `channels` networks by one step with the weights of `w` (the
    // first network's, or ones all hold alike), network c taking the input
    // x[c]; leaves the new h in each hidden_state (dense_output gives the
    // output). Each phase works on independent vectors, so that their long
    // activation chains overlap, the more so with two networks. Each network
    // gets the same values whatever the number of networks: the same
    // operations on each value, the vectors split at the same places.
    template <std::size_t channels, std::size_t N>
    LSTM_KERNEL_TARGET static inline void advance (const LSTMModel<N>& w, LSTMModel<N>* const (&m)[channels],
                                                   const float* const (&x)[channels]) noexcept
    {
        using T = typename V::tail_ops;
        using TB = LSTMKernelBody<T>;
        alignas (64) Sums sums[channels];
        gate_sums (w, m, x, sums);

        // Forget, input and output gate are the first three rows: 120
        // contiguous values.
        float* gates[channels];
        float* candidates[channels];
        for (std::size_t c = 0; c < channels; ++c)
        {
            gates[c] = &sums[c][gate_forget][0];
            candidates[c] = &sums[c][gate_candidate][0];
        }
        // Two networks on the wide paths take tanh without branches; on the
        // narrow ones the extra work costs more than the mispredictions.
        constexpr bool unbranched = channels > 1 && width >= 8;
        constexpr auto tanh_here = unbranched ? tanh_unbranched : tanh;
        constexpr auto tail_tanh_here = unbranched ? TB::tanh_unbranched : TB::tanh;
        map<sigmoid, TB::sigmoid> (gates, 3 * lstm_hidden_size);
        map<tanh_here, tail_tanh_here> (candidates, lstm_hidden_size);

        alignas (64) float tanh_cell[channels][lstm_hidden_size];
        float* tanh_cells[channels];
#pragma GCC unroll 2
        for (std::size_t c = 0; c < channels; ++c)
        {
#pragma GCC unroll 16
            for (int q = 0; q < groups; ++q)
                update_cell<V> (*m[c], sums[c], q * width);
            if constexpr (has_tail)
                update_cell<T> (*m[c], sums[c], tail_start);
            std::memcpy (tanh_cell[c], m[c]->cell_state, sizeof tanh_cell[c]);
            tanh_cells[c] = tanh_cell[c];
        }
        map<tanh_here, tail_tanh_here> (tanh_cells, lstm_hidden_size);

#pragma GCC unroll 2
        for (std::size_t c = 0; c < channels; ++c)
        {
            // The output gate's sums are no longer needed: the hidden state
            // takes o first, then o * tanh(c).
            std::memcpy (m[c]->hidden_state, &sums[c][gate_output][0], sizeof m[c]->hidden_state);
#pragma GCC unroll 16
            for (int q = 0; q < groups; ++q)
                update_hidden<V> (*m[c], tanh_cell[c], q * width);
            if constexpr (has_tail)
                update_hidden<T> (*m[c], tanh_cell[c], tail_start);
        }
    }

    // One step of `m` with the input x; returns the dense output.
    template <std::size_t N>
    LSTM_KERNEL_TARGET static inline float step (LSTMModel<N>& m, const float* x) noexcept
    {
        LSTMModel<N>* const models[1] = { &m };
        const float* const inputs[1] = { x };
        advance (m, models, inputs);
        return dense_output (m, m.hidden_state);
    }

    LSTM_KERNEL_TARGET static void run_plain (LSTMModel<1>& m, const float* in, float* out, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const float x = in[i];
            out[i] = step (m, &x) + x;
        }
    }

    LSTM_KERNEL_TARGET static float step_conditioned (LSTMModel<2>& m, const float* x) noexcept
    {
        return step (m, x);
    }

    // The dense outputs leave the per-sample chain: each step only keeps its
    // hidden states, and the outputs of a stretch of samples follow at its
    // end, when nothing waits for them.
    LSTM_KERNEL_TARGET static void run_plain_pair (LSTMModel<1>& a, LSTMModel<1>& b, const float* in_a, float* out_a,
                                                   const float* in_b, float* out_b, int n) noexcept
    {
        constexpr int stretch = 16;
        alignas (64) float hidden[stretch][2][lstm_hidden_size];
        LSTMModel<1>* const models[2] = { &a, &b };
        for (int start = 0; start < n; start += stretch)
        {
            const int count = n - start < stretch ? n - start : stretch;
            for (int i = 0; i < count; ++i)
            {
                const float* const inputs[2] = { &in_a[start + i], &in_b[start + i] };
                advance (a, models, inputs);
                std::memcpy (hidden[i][0], a.hidden_state, sizeof hidden[i][0]);
                std::memcpy (hidden[i][1], b.hidden_state, sizeof hidden[i][1]);
            }
            // in[i] is read before out[i] is written, so either may be the
            // other.
            for (int i = 0; i < count; ++i)
            {
                const float x_a = in_a[start + i];
                const float x_b = in_b[start + i];
                out_a[start + i] = dense_output (a, hidden[i][0]) + x_a;
                out_b[start + i] = dense_output (a, hidden[i][1]) + x_b;
            }
        }
    }

    LSTM_KERNEL_TARGET static void step_conditioned_pair (LSTMModel<2>& a, LSTMModel<2>& b, const float* x_a,
                                                          const float* x_b, float* y) noexcept
    {
        LSTMModel<2>* const models[2] = { &a, &b };
        const float* const inputs[2] = { x_a, x_b };
        advance (a, models, inputs);
        y[0] = dense_output (a, a.hidden_state);
        y[1] = dense_output (a, b.hidden_state);
    }

    template <reg (*function) (reg) noexcept>
    LSTM_KERNEL_TARGET static inline void apply (const float* in, float* out, std::size_t n) noexcept
    {
        std::size_t i = 0;
        for (; i + width <= n; i += width)
            V::store (out + i, function (V::load (in + i)));
        if (i < n)
        {
            alignas (64) float padded[static_cast<std::size_t> (width)] {};
            for (std::size_t t = 0; i + t < n; ++t)
                padded[t] = in[i + t];
            V::store (padded, function (V::load (padded)));
            for (std::size_t t = 0; i + t < n; ++t)
                out[i + t] = padded[t];
        }
    }

    LSTM_KERNEL_TARGET static void sigmoid_array (const float* in, float* out, std::size_t n) noexcept
    {
        apply<sigmoid> (in, out, n);
    }

    LSTM_KERNEL_TARGET static void tanh_array (const float* in, float* out, std::size_t n) noexcept
    {
        apply<tanh> (in, out, n);
    }

    static constexpr LSTMKernels table (SimdPath path) noexcept
    {
        return { path, &run_plain, &step_conditioned, &run_plain_pair, &step_conditioned_pair, &sigmoid_array, &tanh_array };
    }
};
} // namespace
