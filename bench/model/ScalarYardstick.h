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
    ScalarYardstick(std::vector<float> input_weights, std::vector<std::vector<float>> recurrent_weights,
                    std::vector<float> bias, std::vector<float> dense_weights, float dense_bias);

    void process(const float* in, float* out, int n);

private:
    std::vector<float> input_weights;
    std::vector<std::vector<float>> recurrent_weights;
    std::vector<float> bias;
    std::vector<float> dense_weights;
    float dense_bias;
    std::vector<float> gates = std::vector<float>(160);
    std::vector<float> h = std::vector<float>(40);
    std::vector<float> c = std::vector<float>(40);
};
