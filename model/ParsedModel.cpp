#include "model/ParsedModel.h"

#include <stdexcept>

ParsedModel::ParsedModel (int input_size) : size (input_size)
{
    if (input_size == 1 || input_size == 2)
        throw std::invalid_argument ("a model with 1 or 2 inputs needs its weights");
}
