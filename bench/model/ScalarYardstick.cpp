/*
 * Runs a single LSTM layer of 40 units with one input and a dense output, sample by sample in
 * plain loops. The constructor copies the tensors into fixed arrays. Each call of process
 * continues from the h and c state left by the previous call, so consecutive blocks behave as one
 * stream.
 */
#include "ScalarYardstick.h"

#include <cmath>

ScalarYardstick::ScalarYardstick (const std::vector<float>& input_weights_,
                                  const std::vector<std::vector<float>>& recurrent_weights_, const std::vector<float>& bias_,
                                  const std::vector<float>& dense_weights_, float dense_bias_)
    : dense_bias (dense_bias_)
{
    // Each at throws std::out_of_range if a vector has fewer than 160 rows or 40 columns; extra
    // entries are ignored.
    for (int r = 0; r < 160; ++r)
    {
        input_weights[r] = input_weights_.at (static_cast<unsigned> (r));
        bias[r] = bias_.at (static_cast<unsigned> (r));
        for (int k = 0; k < 40; ++k)
            recurrent_weights[r][k] = recurrent_weights_.at (static_cast<unsigned> (r)).at (static_cast<unsigned> (k));
    }
    for (int j = 0; j < 40; ++j)
        dense_weights[j] = dense_weights_.at (static_cast<unsigned> (j));
}

void ScalarYardstick::process (const float* in, float* out, int n)
{
    for (int s = 0; s < n; ++s)
    {
        const float x = in[s];
        // All 160 gate sums use the previous h, so they are finished before the loop below
        // overwrites h.
        for (int r = 0; r < 160; ++r)
        {
            float sum = bias[r] + input_weights[r] * x;
            for (int k = 0; k < 40; ++k)
                sum += recurrent_weights[r][k] * h[k];
            gates[r] = sum;
        }
        float y = dense_bias;
        for (int j = 0; j < 40; ++j)
        {
            // Gate rows come in blocks of 40: input 0-39, forget 40-79, candidate 80-119, output
            // 120-159.
            const float i = 1.0f / (1.0f + std::exp (-gates[j]));
            const float f = 1.0f / (1.0f + std::exp (-gates[40 + j]));
            const float g = std::tanh (gates[80 + j]);
            const float o = 1.0f / (1.0f + std::exp (-gates[120 + j]));
            c[j] = f * c[j] + i * g;
            h[j] = o * std::tanh (c[j]);
            y += dense_weights[j] * h[j];
        }
        // The input is added to the dense output, so the network supplies only the difference.
        out[s] = y + x;
    }
}
