#pragma once

// Fixture files of the network tests and an independent double-precision
// reference of the network, read straight from a model file's tensors in
// their PyTorch layout (row blocks in the gate order i, f, g, o).

#include "model/RT_LSTM.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace network_fixtures
{
// Both networks hold the same hidden and cell state, bit for bit.
template <std::size_t N>
bool same_state (const LSTMModel<N>& a, const LSTMModel<N>& b)
{
    return std::memcmp (a.hidden_state, b.hidden_state, sizeof a.hidden_state) == 0
           && std::memcmp (a.cell_state, b.cell_state, sizeof a.cell_state) == 0;
}

inline std::string path (const std::string& name)
{
    return std::string (ZENTRILE_NETWORK_FIXTURES) + "/" + name;
}

inline nlohmann::json read_json (const std::string& name)
{
    std::ifstream stream (path (name));
    nlohmann::json document;
    stream >> document;
    return document;
}

inline std::unique_ptr<RT_LSTM> load_network (const std::string& name)
{
    auto network = std::make_unique<RT_LSTM>();
    network->load_json (path (name).c_str());
    return network;
}

class ReferenceNetwork
{
public:
    explicit ReferenceNetwork (const nlohmann::json& model)
    {
        const auto& tensors = model.at ("state_dict");
        input_weights = tensors.at ("rec.weight_ih_l0").get<std::vector<std::vector<double>>>();
        recurrent_weights = tensors.at ("rec.weight_hh_l0").get<std::vector<std::vector<double>>>();
        input_bias = tensors.at ("rec.bias_ih_l0").get<std::vector<double>>();
        recurrent_bias = tensors.at ("rec.bias_hh_l0").get<std::vector<double>>();
        dense_weights = tensors.at ("lin.weight").at (0).get<std::vector<double>>();
        dense_bias = tensors.at ("lin.bias").at (0).get<double>();
    }

    // One sample: the network's output plus the input x[0].
    double step (const std::vector<double>& x)
    {
        std::vector<double> a (160);
        for (std::size_t r = 0; r < 160; ++r)
        {
            a[r] = input_bias[r] + recurrent_bias[r];
            for (std::size_t k = 0; k < x.size(); ++k)
                a[r] += input_weights[r][k] * x[k];
            for (std::size_t m = 0; m < 40; ++m)
                a[r] += recurrent_weights[r][m] * h[m];
        }
        const auto sigmoid = [] (double v) { return 1.0 / (1.0 + std::exp (-v)); };
        double y = dense_bias;
        for (std::size_t j = 0; j < 40; ++j)
        {
            c[j] = sigmoid (a[40 + j]) * c[j] + sigmoid (a[j]) * std::tanh (a[80 + j]);
            h[j] = sigmoid (a[120 + j]) * std::tanh (c[j]);
            y += dense_weights[j] * h[j];
        }
        return y + x[0];
    }

private:
    std::vector<std::vector<double>> input_weights, recurrent_weights;
    std::vector<double> input_bias, recurrent_bias, dense_weights;
    double dense_bias = 0.0;
    std::vector<double> h = std::vector<double> (40, 0.0);
    std::vector<double> c = std::vector<double> (40, 0.0);
};
} // namespace network_fixtures
