#include "model/ModelLoader.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace
{
using json = nlohmann::json;
using Matrix = std::vector<std::vector<float>>;
using Vector = std::vector<float>;

constexpr std::size_t gate_rows = static_cast<std::size_t> (lstm_gate_count * lstm_hidden_size);
constexpr std::size_t units = static_cast<std::size_t> (lstm_hidden_size);

// First row of each network gate (forget, input, output, candidate) in the
// file's row blocks (input, forget, candidate, output).
constexpr std::size_t file_row_of_gate[lstm_gate_count] = { 40, 0, 120, 80 };

json read_document (std::istream& stream)
{
    json document;
    stream >> document;
    return document;
}

// Looks a value up by JSON pointer on the mutable document, so that a missing
// member reads as null and fails the conversion that follows.
json& at (json& document, const char* pointer)
{
    return document[json::json_pointer (pointer)];
}

int read_input_size (json& document)
{
    const json& value = at (document, "/model_data/input_size");
    // Booleans and non-numbers are left to get<int>(), which converts or
    // rejects them.
    bool fits = true;
    if (value.is_number_unsigned())
        fits = value.get<std::uint64_t>() <= static_cast<std::uint64_t> (std::numeric_limits<int>::max());
    else if (value.is_number_integer())
        fits = value.get<std::int64_t>() >= std::numeric_limits<int>::min()
               && value.get<std::int64_t>() <= std::numeric_limits<int>::max();
    else if (value.is_number_float())
        fits = value.get<double>() > -2147483649.0 && value.get<double>() < 2147483648.0;
    if (! fits)
        throw ModelFormatError ("model file: \"input_size\" " + value.dump() + " does not fit an int");
    return value.get<int>();
}

void require (bool condition, const char* tensor, const std::string& problem)
{
    if (! condition)
        throw ModelFormatError (std::string ("model file: \"") + tensor + "\" " + problem);
}

// Reads a matrix and checks that it is rectangular with at least the given
// extents.
Matrix read_matrix (json& document, const char* tensor, std::size_t rows, std::size_t columns)
{
    Matrix matrix = at (document, (std::string ("/state_dict/") + tensor).c_str()).get<Matrix>();
    require (! matrix.empty() && ! matrix.front().empty(), tensor, "is an empty matrix");
    for (const Vector& row : matrix)
        require (row.size() == matrix.front().size(), tensor, "is ragged: its rows differ in length");
    require (matrix.front().size() >= columns, tensor,
             "has " + std::to_string (matrix.front().size()) + " columns, needs " + std::to_string (columns));
    require (matrix.size() >= rows, tensor,
             "has " + std::to_string (matrix.size()) + " rows, needs " + std::to_string (rows));
    return matrix;
}

Vector read_vector (json& document, const char* tensor, std::size_t elements)
{
    Vector vector = at (document, (std::string ("/state_dict/") + tensor).c_str()).get<Vector>();
    require (vector.size() >= elements, tensor,
             "has " + std::to_string (vector.size()) + " elements, needs " + std::to_string (elements));
    return vector;
}

// Reads and checks every tensor, then fills `weights` in the network's
// layout.
template <std::size_t N>
void read_weights (json& document, LSTMWeights<N>& weights)
{
    constexpr std::size_t inputs = N;
    const Matrix input = transpose (read_matrix (document, "rec.weight_ih_l0", gate_rows, inputs));
    const Matrix recurrent = transpose (read_matrix (document, "rec.weight_hh_l0", gate_rows, units));
    const Vector input_bias = read_vector (document, "rec.bias_ih_l0", gate_rows);
    const Vector recurrent_bias = read_vector (document, "rec.bias_hh_l0", gate_rows);
    const Matrix dense = read_matrix (document, "lin.weight", 1, units);
    const Vector dense_bias = read_vector (document, "lin.bias", 1);

    for (std::size_t gate = 0; gate < static_cast<std::size_t> (lstm_gate_count); ++gate)
    {
        const std::size_t first = file_row_of_gate[gate];
        for (std::size_t j = 0; j < units; ++j)
        {
            for (std::size_t k = 0; k < inputs; ++k)
                weights.input_weights[gate][k][j] = input[k][first + j];
            for (std::size_t m = 0; m < units; ++m)
                weights.recurrent_weights[gate][m][j] = recurrent[m][first + j];
            weights.gate_bias[gate][j] = input_bias[first + j] + recurrent_bias[first + j];
        }
    }
    for (std::size_t j = 0; j < units; ++j)
        weights.dense_weights[j] = dense[0][j];
    weights.dense_bias = dense_bias[0];
}

template <std::size_t N>
ParsedModel read_model (json& document)
{
    LSTMWeights<N> weights;
    read_weights (document, weights);
    return ParsedModel (weights);
}

ParsedModel read_model (std::istream& stream)
{
    json document = read_document (stream);
    const int input_size = read_input_size (document);
    switch (input_size)
    {
        case 1: return read_model<1> (document);
        case 2: return read_model<2> (document);
        default: return ParsedModel (input_size);
    }
}
} // namespace

ParsedModel read_model_file (const char* path)
{
    // The file is read whole before it is parsed. A file that cannot be
    // opened, and one whose reading fails (a directory, a failing disk), read
    // as empty input and fail to parse: the stream turns the read error into
    // its bad state, where the JSON reader would let it escape as a stream
    // exception.
    std::string contents;
    if (path != nullptr)
    {
        std::ifstream stream (path, std::ios::binary);
        constexpr std::size_t chunk = 1 << 16;
        while (stream)
        {
            const std::size_t used = contents.size();
            contents.resize (used + chunk);
            stream.read (&contents[used], static_cast<std::streamsize> (chunk));
            contents.resize (used + static_cast<std::size_t> (stream.gcount()));
        }
        if (stream.bad())
            contents.clear();
    }
    return read_model_data (contents.data(), contents.size());
}

ParsedModel read_model_data (const void* data, std::size_t size)
{
    std::istringstream stream (size == 0 ? std::string() : std::string (static_cast<const char*> (data), size));
    return read_model (stream);
}

std::vector<std::vector<float>> transpose (const std::vector<std::vector<float>>& matrix)
{
    if (matrix.empty())
        return {};
    const std::size_t rows = matrix.size();
    const std::size_t columns = matrix.front().size();
    for (const Vector& row : matrix)
        if (row.size() != columns)
            throw std::invalid_argument ("transpose: the rows differ in length");

    Matrix result (columns, Vector (rows, 0.0f));
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columns; ++c)
            result[c][r] = matrix[r][c];
    return result;
}
