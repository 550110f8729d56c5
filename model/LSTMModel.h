#pragma once

#include <cstddef>
#include <cstring>

// Sizes shared by the network, its kernels and its loader.
inline constexpr int lstm_hidden_size = 40;
inline constexpr int lstm_gate_count = 4;

// Gate order inside the network. Model files order their row blocks
// differently (input, forget, candidate, output); the loader maps them.
enum LSTMGate : int
{
    gate_forget = 0,
    gate_input = 1,
    gate_output = 2,
    gate_candidate = 3
};

// The trainable part of one network with N inputs, in the network's own
// layout: input index outer, unit index inner, so that the products for
// consecutive units read consecutive memory.
template <std::size_t N>
struct LSTMWeights
{
    static_assert (N == 1 || N == 2, "the network takes one or two inputs");

    // [gate][input k][unit j]: weight of input k for unit j of the gate.
    alignas (64) float input_weights[lstm_gate_count][N][lstm_hidden_size] {};
    // [gate][hidden index k][unit j]: weight of h[k] for unit j of the gate.
    alignas (64) float recurrent_weights[lstm_gate_count][lstm_hidden_size][lstm_hidden_size] {};
    // [gate][unit j]: one bias per gate and unit.
    alignas (64) float gate_bias[lstm_gate_count][lstm_hidden_size] {};
    float dense_bias = 0.0f;
    // [unit j]: weight of h[j] in the output neuron.
    alignas (64) float dense_weights[lstm_hidden_size] {};
};

// One LSTM layer of 40 units followed by a dense layer from 40 values to one,
// with N inputs (1: the audio sample; 2: the audio sample and a conditioning
// value). Fixed shapes, no heap memory; copies are complete value copies.
template <std::size_t N>
struct LSTMModel
{
    static_assert (N == 1 || N == 2, "the network takes one or two inputs");
    static constexpr std::size_t inputs = N;

    alignas (64) float hidden_state[lstm_hidden_size] {};
    alignas (64) float input_weights[lstm_gate_count][N][lstm_hidden_size] {};
    alignas (64) float recurrent_weights[lstm_gate_count][lstm_hidden_size][lstm_hidden_size] {};
    alignas (64) float gate_bias[lstm_gate_count][lstm_hidden_size] {};
    alignas (64) float cell_state[lstm_hidden_size] {};
    float dense_bias = 0.0f;
    alignas (64) float dense_weights[lstm_hidden_size] {};

    // Replaces every weight and bias by those of `weights` (shapes as in
    // LSTMWeights<N>); the recurrent state is left as it is.
    void set_weights (const LSTMWeights<N>& weights) noexcept
    {
        std::memcpy (input_weights, weights.input_weights, sizeof (input_weights));
        std::memcpy (recurrent_weights, weights.recurrent_weights, sizeof (recurrent_weights));
        std::memcpy (gate_bias, weights.gate_bias, sizeof (gate_bias));
        dense_bias = weights.dense_bias;
        std::memcpy (dense_weights, weights.dense_weights, sizeof (dense_weights));
    }

    // Sets hidden_state and cell_state to zero.
    void clear_state() noexcept
    {
        std::memset (hidden_state, 0, sizeof (hidden_state));
        std::memset (cell_state, 0, sizeof (cell_state));
    }
};
