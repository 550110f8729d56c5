#pragma once

#include <vector>

// The network written the plain way, as a yardstick for the kernels: weights
// in the model file's layout, loops over rows, std::exp and std::tanh.
class ScalarYardstick
{
public:
    // Tensors as in a model file with one input: [160] input weights,
    // [160][40] recurrent weights, [160] bias (both biases added), [40] dense
    // weights, and the dense bias.
    ScalarYardstick (const std::vector<float>& input_weights, const std::vector<std::vector<float>>& recurrent_weights,
                     const std::vector<float>& bias, const std::vector<float>& dense_weights, float dense_bias);

    void process (const float* in, float* out, int n);

private:
    float input_weights[160];
    float recurrent_weights[160][40];
    float bias[160];
    float dense_weights[40];
    float dense_bias;
    float gates[160] {};
    float h[40] {};
    float c[40] {};
};
