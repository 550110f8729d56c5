#pragma once

#include "model/LSTMModel.h"

#include <variant>

// One model file, read and fully checked: its input count and, for an input
// count of 1 or 2, the weights of the matching network already in the
// network's layout. Applying it to an RT_LSTM is a plain copy.
class ParsedModel
{
public:
    // input count 1: the weights of the plain network.
    explicit ParsedModel (const LSTMWeights<1>& plain) : size (1), weights (plain) {}

    // input count 2: the weights of the conditioned network.
    explicit ParsedModel (const LSTMWeights<2>& conditioned) : size (2), weights (conditioned) {}

    // Any other input count: the model carries no weights. Throws
    // std::invalid_argument for 1 and 2, which need weights.
    explicit ParsedModel (int input_size);

    int input_size() const noexcept { return size; }

    // The weights for the plain network, or nullptr when input_size() != 1.
    const LSTMWeights<1>* plain_weights() const noexcept { return std::get_if<LSTMWeights<1>> (&weights); }

    // The weights for the conditioned network, or nullptr when input_size() != 2.
    const LSTMWeights<2>* conditioned_weights() const noexcept { return std::get_if<LSTMWeights<2>> (&weights); }

private:
    int size;
    std::variant<std::monostate, LSTMWeights<1>, LSTMWeights<2>> weights;
};
