#include "model/RT_LSTM.h"

#include "model/ModelLoader.h"

RT_LSTM::RT_LSTM() noexcept : kernels(&lstm_kernels(best_simd_path())) {}

void RT_LSTM::load_json(const char* path)
{
    load_model(read_model_file(path));
}

void RT_LSTM::load_model(const ParsedModel& model) noexcept
{
    input_size = model.input_size();
    if (const auto* weights = model.plain_weights())
        plain_model.set_weights(*weights);
    else if (const auto* conditioned_weights = model.conditioned_weights())
        conditioned_model.set_weights(*conditioned_weights);
}

void RT_LSTM::reset_state() noexcept
{
    if (input_size == 1)
        plain_model.clear_state();
    else
        conditioned_model.clear_state();
}

void RT_LSTM::process(const float* in, float* out, int n) noexcept
{
    if (n > 0)
        kernels->run_plain(plain_model, in, out, n);
}

void RT_LSTM::process(const float* in, float param, float* out, int n) noexcept
{
    if (n > 0)
    {
        const float start = prev_param;
        // An unordered comparison (a NaN on either side) counts as a change.
        param_ramping = ! (param == prev_param);
        if (param_ramping)
            param_step = (param - prev_param) / static_cast<float>(n);

        for (int i = 0; i < n; ++i)
        {
            conditioned_input[0] = in[i];
            conditioned_input[1] = param_ramping ? start + static_cast<float>(i + 1) * param_step : param;
            out[i] = kernels->step_conditioned(conditioned_model, conditioned_input) + conditioned_input[0];
        }
    }
    prev_param = param;
}

bool RT_LSTM::set_simd_path(SimdPath path) noexcept
{
    if (! simd_path_supported(path))
        return false;
    kernels = &lstm_kernels(path);
    return true;
}
