#pragma once

#include "model/ParsedModel.h"

#include <cstddef>
#include <stdexcept>
#include <vector>

// Reading model files: a JSON object whose "model_data" holds "input_size" and
// whose "state_dict" holds the tensors of a PyTorch LSTM layer ("rec.*") and
// linear layer ("lin.*"). Only the first JSON value of the input is read; text
// after it is ignored.
//
// Tensor shapes expected in the file, with n = "input_size" (rows are in the
// gate blocks input, forget, candidate, output of 40 rows each):
//   "rec.weight_ih_l0"  matrix [160][n]   (at least n columns)
//   "rec.weight_hh_l0"  matrix [160][40]
//   "rec.bias_ih_l0"    vector [160]
//   "rec.bias_hh_l0"    vector [160]
//   "lin.weight"        matrix [1][40]
//   "lin.bias"          vector [1]
// Extra rows, columns and elements beyond these extents are ignored. A matrix
// must be rectangular and not empty, and every tensor at least as large as
// above. An "input_size" other than 1 or 2 yields a model without weights
// and reads no tensor.
//
// Failures throw, and nothing is half read:
//   nlohmann::json::parse_error 101  missing, unreadable, empty or non-JSON input
//   nlohmann::json::type_error 302   "input_size" or a tensor (or one of its rows
//                                    or elements) missing or of the wrong type
//   nlohmann::json::out_of_range 404 "model_data" or "state_dict" is a scalar
//   nlohmann::json::parse_error 109  "model_data" or "state_dict" is an array
//   ModelFormatError                 a tensor smaller than its extents, a ragged
//                                    or empty matrix, an "input_size" that does
//                                    not fit an int
// All of them derive from std::exception.

class ModelFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads the model file at `path`.
ParsedModel read_model_file (const char* path);

// Reads a model file's contents held in memory (`size` bytes at `data`).
ParsedModel read_model_data (const void* data, std::size_t size);

// The transpose of a matrix given as rows: C rows of R elements for R rows of
// C elements; an empty matrix gives an empty one. Throws
// std::invalid_argument when the rows differ in length.
std::vector<std::vector<float>> transpose (const std::vector<std::vector<float>>& matrix);
