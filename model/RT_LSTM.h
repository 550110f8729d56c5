#pragma once

#include "model/LSTMKernels.h"
#include "model/LSTMModel.h"
#include "model/ParsedModel.h"
#include "model/SimdPath.h"

// The effect's neural network, run once per audio sample: one LSTM layer of
// 40 units and a dense layer with one output, whose result is added to the
// input sample. Holds two networks of fixed shape: `plain_model` (input: the
// sample) and `conditioned_model` (inputs: the sample and a conditioning
// value). A loaded model fills one of them and sets `input_size`.
//
// Processing allocates nothing, locks nothing, throws nothing. Calls on one
// object must not overlap. Copies are complete: weights, state and the chosen
// instruction-set path.
class RT_LSTM
{
public:
    // The all-capital class name reads to the formatter as a macro.
    // clang-format off
    RT_LSTM()
    noexcept;
    // clang-format on

    // Loads the model file at `path` into the network its input count selects
    // and sets `input_size`. Allocates and reads the file: not for the audio
    // thread. Throws as read_model_file (model/ModelLoader.h); after a
    // failure nothing has changed.
    void load_json (const char* path);

    // Applies a model read beforehand: sets `input_size` and, for an input
    // count of 1 or 2, copies its weights into `plain_model` or
    // `conditioned_model`. The same effect as load_json of the same file, at
    // the cost of a copy of the weights. Recurrent states are not touched.
    void load_model (const ParsedModel& model) noexcept;

    // Clears hidden_state and cell_state of `plain_model` when input_size is
    // 1, otherwise those of `conditioned_model`.
    void reset_state() noexcept;

    // Runs `plain_model`: out[i] = network(in[i]) + in[i]. `out` may equal
    // `in`; n <= 0 does nothing.
    void process (const float* in, float* out, int n) noexcept;

    // Runs `conditioned_model` with the conditioning value `param`, ramped
    // linearly across the block from `prev_param` when it changed:
    // out[i] = network(in[i], p_i) + in[i]. `out` may equal `in`; n <= 0 only
    // sets `prev_param`.
    void process (const float* in, float param, float* out, int n) noexcept;

    // Both overloads of process for two networks at once, `left` on the
    // left channel and `right` on the right, in one pass over one copy of
    // the weights. Both networks must hold the same model, as after
    // load_model of one ParsedModel: the weights of `left` serve both. Each
    // network's outputs and state end bit for bit as after its own process
    // call on its own path; when the two were set to different paths, each
    // runs its own call. out_left may equal in_left and out_right in_right.
    static void process_pair (RT_LSTM& left, RT_LSTM& right, const float* in_left, const float* in_right,
                              float* out_left, float* out_right, int n) noexcept;
    static void process_pair (RT_LSTM& left, RT_LSTM& right, const float* in_left, const float* in_right, float param,
                              float* out_left, float* out_right, int n) noexcept;

    // Selects the instruction-set path of the kernels (the widest supported
    // one by default). Returns false, and keeps the current path, when this
    // processor cannot run `path`.
    bool set_simd_path (SimdPath path) noexcept;
    SimdPath simd_path() const noexcept { return kernels->path; }

    int input_size = 1;
    float prev_param = 0.0f;
    float param_step = 0.0f;
    bool param_ramping = false;
    LSTMModel<1> plain_model;
    LSTMModel<2> conditioned_model;
    float conditioned_input[2] = { 0.0f, 0.0f };

private:
    // Starts a conditioned call of n samples with `param`: decides on the
    // ramp and returns the conditioning value's start.
    float begin_conditioning (float param, int n) noexcept;
    // The conditioning value of sample i.
    float conditioning_value (float start, float param, int i) const noexcept;

    const LSTMKernels* kernels;
};
