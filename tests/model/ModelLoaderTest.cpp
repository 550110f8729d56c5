/*
 * Tests loading of model files into RT_LSTM: each fixture is loaded into a network, and its
 * weights are checked against the raw tensors read separately with nlohmann::json, through
 * file_row, which maps the file's gate row blocks to the network's gate order. A model reaches a
 * network either by load_json with a file path or by read_model_data on an in-memory buffer
 * followed by load_model, and both routes must agree. Parameterised cases cover how input_size
 * selects the plain or the conditioned network, and each way a bad file fails while the network
 * keeps its earlier model. The last cases cover the shapes transpose handles. same_weights and
 * all_zero compare weights byte for byte, so they also tell which network a load filled.
 */
#include "NetworkFixtures.h"

#include "model/ModelLoader.h"
#include "model/RT_LSTM.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
using network_fixtures::load_network;
using network_fixtures::path;
using network_fixtures::read_json;
using Matrix = std::vector<std::vector<float>>;

// First row of each network gate (forget, input, output, candidate) in the
// file's row blocks (input, forget, candidate, output).
constexpr std::size_t file_row[] = { 40, 0, 120, 80 };

// Checks each weight of m against the file: for gate g and unit j the file row is file_row[g] + j,
// so forget unit 3 (g = 0, j = 3) reads row 43 of both weight matrices. The network holds the
// weights transposed, indexed [gate][input or hidden][unit], and one bias per gate unit equal to
// the sum of the file's two biases. ASSERT leaves this helper at the first mismatch, and the
// streamed gate, unit and index name it.
template <std::size_t N>
void expect_weights_of (const LSTMModel<N>& m, const nlohmann::json& model)
{
    const auto& t = model.at ("state_dict");
    const auto ih = t.at ("rec.weight_ih_l0").get<Matrix>();
    const auto hh = t.at ("rec.weight_hh_l0").get<Matrix>();
    const auto bih = t.at ("rec.bias_ih_l0").get<std::vector<float>>();
    const auto bhh = t.at ("rec.bias_hh_l0").get<std::vector<float>>();
    const auto dense = t.at ("lin.weight").get<Matrix>();
    // 160 rows are four gate blocks of 40 units; the column count must equal N so that the loops
    // below index only within each row.
    ASSERT_EQ (ih.size(), 160u);
    ASSERT_EQ (ih[0].size(), N);
    for (std::size_t g = 0; g < 4; ++g)
        for (std::size_t j = 0; j < 40; ++j)
        {
            const std::size_t row = file_row[g] + j;
            for (std::size_t k = 0; k < N; ++k)
                ASSERT_EQ (m.input_weights[g][k][j], ih[row][k]) << "gate " << g << " unit " << j << " input " << k;
            for (std::size_t k = 0; k < 40; ++k)
                ASSERT_EQ (m.recurrent_weights[g][k][j], hh[row][k]) << "gate " << g << " unit " << j << " h " << k;
            ASSERT_EQ (m.gate_bias[g][j], bih[row] + bhh[row]) << "gate " << g << " unit " << j;
        }
    // The dense layer has one output, so only row 0 of lin.weight and element 0 of lin.bias are
    // compared.
    for (std::size_t j = 0; j < 40; ++j)
        ASSERT_EQ (m.dense_weights[j], dense[0][j]);
    ASSERT_EQ (m.dense_bias, t.at ("lin.bias").at (0).get<float>());
}

template <std::size_t N>
bool same_weights (const LSTMModel<N>& a, const LSTMModel<N>& b)
{
    return std::memcmp (a.input_weights, b.input_weights, sizeof a.input_weights) == 0
           && std::memcmp (a.recurrent_weights, b.recurrent_weights, sizeof a.recurrent_weights) == 0
           && std::memcmp (a.gate_bias, b.gate_bias, sizeof a.gate_bias) == 0
           && std::memcmp (a.dense_weights, b.dense_weights, sizeof a.dense_weights) == 0 && a.dense_bias == b.dense_bias;
}

template <std::size_t N>
bool all_zero (const LSTMModel<N>& m)
{
    // A value-initialised model, built once for each N, is the all-zero reference: a network that
    // no load has filled matches it.
    static const LSTMModel<N> zero {};
    return same_weights (m, zero);
}

std::string file_contents (const std::string& name)
{
    // Binary mode reads the bytes without newline translation; a missing file gives an empty
    // string, which the caller asserts against.
    std::ifstream stream (path (name), std::ios::binary);
    return { std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>() };
}

ParsedModel read_text (const std::string& text)
{
    // The buffer is passed by pointer and length, so it needs no terminating null, and text
    // appended after the model reaches the loader as it stands.
    return read_model_data (text.data(), text.size());
}

TEST (ModelLoader, PlainModelFillsThePlainNetworkInTheNetworksGateOrder)
{
    // input_size 1 fills only plain_model; the conditioned network must stay all zero.
    auto network = load_network ("plain_model.json");
    EXPECT_EQ (network->input_size, 1);
    expect_weights_of (network->plain_model, read_json ("plain_model.json"));
    EXPECT_TRUE (all_zero (network->conditioned_model));
}

TEST (ModelLoader, ConditionedModelFillsTheConditionedNetworkColumnByColumn)
{
    auto network = load_network ("plain_model.json");
    // Copy taken before the second load, to show that loading the conditioned model leaves
    // plain_model as it was.
    const auto plain = std::make_unique<RT_LSTM> (*network);
    network->load_json (path ("conditioned_model.json").c_str());
    EXPECT_EQ (network->input_size, 2);
    expect_weights_of (network->conditioned_model, read_json ("conditioned_model.json"));
    EXPECT_TRUE (same_weights (network->plain_model, plain->plain_model));
}

TEST (ModelLoader, FileBufferAndLoadJsonGiveTheSameNetwork)
{
    // Loading the same file from a buffer and from disk must give the same plain weights, bit for
    // bit, and the same input_size.
    const std::string text = file_contents ("plain_model.json");
    ASSERT_FALSE (text.empty());
    auto from_file = load_network ("plain_model.json");
    auto from_buffer = std::make_unique<RT_LSTM>();
    from_buffer->load_model (read_text (text));
    EXPECT_EQ (from_buffer->input_size, 1);
    EXPECT_TRUE (same_weights (from_buffer->plain_model, from_file->plain_model));
}

// Beyond the extents everything is ignored, and so is text after the model.
TEST (ModelLoader, IgnoresWhatLiesBeyondTheShapesAndAfterTheModel)
{
    // Each tensor grows past its shape: weight_ih gains a row [9.0], and every row of it, that one
    // included, gains a 7.0 column. weight_hh gains a column and a row of 41 values, each bias
    // gains an element, and lin.weight gains a column and a row. The network must still hold
    // exactly the original weights.
    auto document = read_json ("plain_model.json");
    auto& t = document["state_dict"];
    t["rec.weight_ih_l0"].push_back ({ 9.0 });
    for (auto& row : t["rec.weight_ih_l0"])
        row.push_back (7.0);
    for (auto& row : t["rec.weight_hh_l0"])
        row.push_back (7.0);
    t["rec.weight_hh_l0"].push_back (std::vector<float> (41, 9.0f));
    t["rec.bias_ih_l0"].push_back (9.0);
    t["rec.bias_hh_l0"].push_back (9.0);
    t["lin.weight"][0].push_back (9.0);
    t["lin.weight"].push_back (std::vector<float> (41, 9.0f));
    t["lin.bias"].push_back (9.0);

    auto network = std::make_unique<RT_LSTM>();
    // A stray brace and non-JSON text follow the dumped model; the load must succeed on the first
    // complete value and ignore the rest.
    network->load_model (read_text (document.dump() + "\n} trailing text [ that is not JSON"));
    expect_weights_of (network->plain_model, read_json ("plain_model.json"));
}

// One input_size value written into a fixture, the int the network must store, and which of its
// two networks must end up with non-zero weights.
struct InputSizeCase
{
    const char* name;
    const char* fixture;
    nlohmann::json value;
    int stored;
    bool loads_plain;
    bool loads_conditioned;
};

// Prints only the case's name in gtest messages.
void PrintTo (const InputSizeCase& input_case, std::ostream* out) { *out << input_case.name; }

class InputSizeTest : public ::testing::TestWithParam<InputSizeCase>
{
};

// A number's integer part (a boolean as 1 or 0) selects the network; values
// other than 1 and 2 are stored and load no weights.
TEST_P (InputSizeTest, SelectsTheNetworkOrOnlyStoresTheValue)
{
    auto document = read_json (GetParam().fixture);
    // Only the selector changes, and the fixture's tensors stay as they are: 2.9 written into the
    // conditioned fixture is stored as 2 and loads the conditioned network.
    document["model_data"]["input_size"] = GetParam().value;
    auto network = std::make_unique<RT_LSTM>();
    network->load_model (read_text (document.dump()));
    EXPECT_EQ (network->input_size, GetParam().stored);
    // A fresh network starts all zero, so non-zero weights mark the network the load filled; with
    // 0, 3 or -1 both stay zero.
    EXPECT_EQ (! all_zero (network->plain_model), GetParam().loads_plain);
    EXPECT_EQ (! all_zero (network->conditioned_model), GetParam().loads_conditioned);
}

// Each fixture matches the network its value should select. Three on the conditioned fixture shows
// that a complete set of conditioned tensors does not load under any other value.
INSTANTIATE_TEST_SUITE_P (
    Values, InputSizeTest,
    ::testing::Values (InputSizeCase { "True", "plain_model.json", true, 1, true, false },
                       InputSizeCase { "OnePointNine", "plain_model.json", 1.9, 1, true, false },
                       InputSizeCase { "TwoPointNine", "conditioned_model.json", 2.9, 2, false, true },
                       InputSizeCase { "False", "plain_model.json", false, 0, false, false },
                       InputSizeCase { "Zero", "plain_model.json", 0, 0, false, false },
                       InputSizeCase { "Three", "conditioned_model.json", 3, 3, false, false },
                       InputSizeCase { "MinusOne", "plain_model.json", -1, -1, false, false }),
    [] (const ::testing::TestParamInfo<InputSizeCase>& case_info) { return std::string (case_info.param.name); });

TEST (ModelLoader, InputSizeWithoutTensorsIsStored)
{
    // The earlier load filled plain_model; after a file whose input_size is 3, the value is stored
    // and plain_model keeps those weights.
    auto network = load_network ("plain_model.json");
    const auto before = std::make_unique<RT_LSTM> (*network);
    network->load_json (path ("input_size_3.json").c_str());
    EXPECT_EQ (network->input_size, 3);
    EXPECT_TRUE (same_weights (network->plain_model, before->plain_model));
}

// The kind of exception a failing load must throw: one of three nlohmann::json exception types, or
// the loader's ModelFormatError.
enum class Failure
{
    parse_error,
    type_error,
    out_of_range,
    format
};

// fixture is a name in the fixture folder, and message a substring the exception text must
// contain; id stays 0 for format failures.
struct FailureCase
{
    const char* fixture;
    Failure failure;
    int id; // of the JSON library's exception
    const char* message;
};

void PrintTo (const FailureCase& failure_case, std::ostream* out) { *out << failure_case.fixture; }

class FailedLoadTest : public ::testing::TestWithParam<FailureCase>
{
};

// Every failing file throws the expected exception, and the network keeps
// the model it held: weights of both networks and input_size.
TEST_P (FailedLoadTest, ThrowsAndKeepsThePreviousModel)
{
    // Holding both models with input_size 2 makes any change a failed load makes to either weight
    // set or to input_size visible against the copy below.
    auto network = load_network ("plain_model.json");
    network->load_json (path ("conditioned_model.json").c_str());
    const auto before = std::make_unique<RT_LSTM> (*network);
    const FailureCase& c = GetParam();

    try
    {
        network->load_json (path (c.fixture).c_str());
        // Reaching this line means the file loaded, and every case must throw.
        ADD_FAILURE() << c.fixture << " loaded";
    }
    catch (const nlohmann::json::exception& e)
    {
        // Library exceptions must match in id, message and the derived type that c.failure names;
        // one thrown for a format case is itself a failure.
        EXPECT_EQ (e.id, c.id) << e.what();
        EXPECT_NE (std::string (e.what()).find (c.message), std::string::npos) << e.what();
        switch (c.failure)
        {
            case Failure::parse_error: EXPECT_NE (dynamic_cast<const nlohmann::json::parse_error*> (&e), nullptr); break;
            case Failure::type_error: EXPECT_NE (dynamic_cast<const nlohmann::json::type_error*> (&e), nullptr); break;
            case Failure::out_of_range: EXPECT_NE (dynamic_cast<const nlohmann::json::out_of_range*> (&e), nullptr); break;
            case Failure::format: ADD_FAILURE() << "expected ModelFormatError, got " << e.what(); break;
        }
    }
    catch (const ModelFormatError& e)
    {
        // ModelFormatError is expected only for format cases and carries the loader's own message.
        EXPECT_EQ (c.failure, Failure::format) << e.what();
        EXPECT_NE (std::string (e.what()).find (c.message), std::string::npos) << e.what();
    }

    // Whatever was thrown, the earlier model must remain whole: a load that fails part way leaves
    // input_size and both weight sets unchanged.
    EXPECT_EQ (network->input_size, 2);
    EXPECT_TRUE (same_weights (network->plain_model, before->plain_model));
    EXPECT_TRUE (same_weights (network->conditioned_model, before->conditioned_model));
}

// The ids and messages are those nlohmann::json gives for each kind of fault. Where model_data or
// state_dict is a number or an array, a lookup fails with 404 or 109 instead of a type error.
// Shape faults give the loader's own messages naming the tensor, such as 3 rows where 160 are
// needed.
INSTANTIATE_TEST_SUITE_P (
    Fixtures, FailedLoadTest,
    ::testing::Values (
        FailureCase { "does_not_exist.json", Failure::parse_error, 101, "unexpected end of input" },
        // The fixture folder itself: a directory reads as unreadable input.
        FailureCase { ".", Failure::parse_error, 101, "unexpected end of input" },
        FailureCase { "empty.json", Failure::parse_error, 101, "unexpected end of input" },
        FailureCase { "not_json.json", Failure::parse_error, 101, "syntax error" },
        FailureCase { "no_model_data.json", Failure::type_error, 302, "type must be number, but is null" },
        FailureCase { "input_size_null.json", Failure::type_error, 302, "type must be number, but is null" },
        FailureCase { "input_size_string.json", Failure::type_error, 302, "type must be number, but is string" },
        FailureCase { "input_size_array.json", Failure::type_error, 302, "type must be number, but is array" },
        FailureCase { "input_size_object.json", Failure::type_error, 302, "type must be number, but is object" },
        FailureCase { "input_size_too_large.json", Failure::format, 0, "does not fit an int" },
        FailureCase { "input_size_too_large_integer.json", Failure::format, 0, "does not fit an int" },
        FailureCase { "model_data_number.json", Failure::out_of_range, 404, "unresolved reference token" },
        FailureCase { "model_data_array.json", Failure::parse_error, 109, "is not a number" },
        FailureCase { "state_dict_number.json", Failure::out_of_range, 404, "unresolved reference token" },
        FailureCase { "state_dict_array.json", Failure::parse_error, 109, "is not a number" },
        FailureCase { "weight_ih_missing.json", Failure::type_error, 302, "type must be array, but is null" },
        FailureCase { "weight_ih_not_array.json", Failure::type_error, 302, "type must be array, but is number" },
        FailureCase { "weight_ih_row_not_array.json", Failure::type_error, 302, "type must be array, but is number" },
        FailureCase { "weight_ih_element_string.json", Failure::type_error, 302, "type must be number, but is string" },
        FailureCase { "weight_ih_empty.json", Failure::format, 0, "rec.weight_ih_l0\" is an empty matrix" },
        FailureCase { "weight_ih_empty_rows.json", Failure::format, 0, "rec.weight_ih_l0\" is an empty matrix" },
        FailureCase { "weight_ih_ragged.json", Failure::format, 0, "rec.weight_ih_l0\" is ragged" },
        FailureCase { "weight_ih_too_few_rows.json", Failure::format, 0, "rec.weight_ih_l0\" has 3 rows, needs 160" },
        FailureCase { "weight_ih_too_few_columns.json", Failure::format, 0, "rec.weight_ih_l0\" has 1 columns, needs 2" },
        FailureCase { "fail_weight_hh_too_few_columns.json", Failure::format, 0, "rec.weight_hh_l0\" has 39 columns, needs 40" },
        FailureCase { "fail_bias_hh_short.json", Failure::format, 0, "rec.bias_hh_l0\" has 159 elements, needs 160" },
        FailureCase { "fail_lin_weight_short.json", Failure::format, 0, "lin.weight\" has 39 columns, needs 40" },
        FailureCase { "fail_lin_weight_element_string.json", Failure::type_error, 302, "type must be number, but is string" },
        FailureCase { "fail_lin_bias_missing.json", Failure::type_error, 302, "type must be array, but is null" },
        FailureCase { "fail_lin_bias_empty.json", Failure::format, 0, "lin.bias\" has 0 elements, needs 1" }),
    [] (const ::testing::TestParamInfo<FailureCase>& case_info) {
        // A test name is the fixture's stem before the first dot, as "does_not_exist" for
        // "does_not_exist.json". For "." nothing is left, hence "directory".
        std::string name = case_info.param.fixture;
        name = name.substr (0, name.find ('.'));
        return name.empty() ? std::string ("directory") : name;
    });

struct TransposeCase
{
    const char* name;
    Matrix matrix;
    Matrix expected;
};

void PrintTo (const TransposeCase& transpose_case, std::ostream* out) { *out << transpose_case.name; }

class TransposeTest : public ::testing::TestWithParam<TransposeCase>
{
};

// An r-by-c matrix becomes c-by-r: the 1-by-160 row becomes 160 rows of one element each, and an
// empty matrix stays empty.
TEST_P (TransposeTest, SwapsRowsAndColumns)
{
    EXPECT_EQ (transpose (GetParam().matrix), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (
    Shapes, TransposeTest,
    ::testing::Values (TransposeCase { "TwoByThree", { { 1, 2, 3 }, { 4, 5, 6 } }, { { 1, 4 }, { 2, 5 }, { 3, 6 } } },
                       TransposeCase { "OneBy160", { std::vector<float> (160, 0.5f) }, Matrix (160, { 0.5f }) },
                       TransposeCase { "Empty", {}, {} }),
    [] (const ::testing::TestParamInfo<TransposeCase>& case_info) { return std::string (case_info.param.name); });

TEST (Transpose, RejectsRaggedMatrices)
{
    // Rows of unequal length throw std::invalid_argument instead of giving a matrix.
    EXPECT_THROW (transpose ({ { 1, 2 }, { 3 } }), std::invalid_argument);
}
} // namespace
