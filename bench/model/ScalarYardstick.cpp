#include "ScalarYardstick.h"

#include <cmath>
#include <cstddef>
#include <utility>

ScalarYardstick::ScalarYardstick(std::vector<float> input_weights_, std::vector<std::vector<float>> recurrent_weights_,
                                 std::vector<float> bias_, std::vector<float> dense_weights_, float dense_bias_)
    : input_weights(std::move(input_weights_)),
      recurrent_weights(std::move(recurrent_weights_)),
      bias(std::move(bias_)),
      dense_weights(std::move(dense_weights_)),
      dense_bias(dense_bias_)
{
}

void ScalarYardstick::process(const float* in, float* out, int n)
{
    for (std::size_t s = 0; s < static_cast<std::size_t>(n); ++s)
    {
        const float x = in[s];
        for (std::size_t r = 0; r < 160; ++r)
        {
            float sum = bias[r] + input_weights[r] * x;
            for (std::size_t k = 0; k < 40; ++k)
                sum += recurrent_weights[r][k] * h[k];
            gates[r] = sum;
        }
        float y = dense_bias;
        for (std::size_t j = 0; j < 40; ++j)
        {
            const float i = 1.0f / (1.0f + std::exp(-gates[j]));
            const float f = 1.0f / (1.0f + std::exp(-gates[40 + j]));
            const float g = std::tanh(gates[80 + j]);
            const float o = 1.0f / (1.0f + std::exp(-gates[120 + j]));
            c[j] = f * c[j] + i * g;
            h[j] = o * std::tanh(c[j]);
            y += dense_weights[j] * h[j];
        }
        out[s] = y + x;
    }
}
