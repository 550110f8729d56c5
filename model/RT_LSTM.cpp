/*
 * Runs the effect's LSTM on blocks of samples through a kernel table picked by instruction-set
 * path, by default the widest one the processor supports. Loading sets input_size and copies
 * weights into the plain or the conditioned network. Conditioned processing ramps the conditioning
 * value linearly from prev_param to the new param across the block, using begin_conditioning and
 * then conditioning_value per sample, and stores param in prev_param at the end. The pair
 * overloads share one kernel pass when both objects point at the same kernel table, and otherwise
 * fall back to two single calls.
 */
#include "model/RT_LSTM.h"

#include "model/ModelLoader.h"

// Takes the address of the kernel table for the widest supported path; set_simd_path can swap it
// later.
RT_LSTM::RT_LSTM() noexcept : kernels (&lstm_kernels (best_simd_path())) {}

void RT_LSTM::load_json (const char* path)
{
    load_model (read_model_file (path));
}

void RT_LSTM::load_model (const ParsedModel& model) noexcept
{
    // input_size is set even for a model without weights, in which case neither network changes.
    input_size = model.input_size();
    if (const auto* weights = model.plain_weights())
        plain_model.set_weights (*weights);
    else if (const auto* conditioned_weights = model.conditioned_weights())
        conditioned_model.set_weights (*conditioned_weights);
}

void RT_LSTM::reset_state() noexcept
{
    // Any input_size other than 1 clears the conditioned network, including counts whose model
    // carried no weights.
    if (input_size == 1)
        plain_model.clear_state();
    else
        conditioned_model.clear_state();
}

void RT_LSTM::process (const float* in, float* out, int n) noexcept
{
    if (n > 0)
        kernels->run_plain (plain_model, in, out, n);
}

void RT_LSTM::process (const float* in, float param, float* out, int n) noexcept
{
    if (n > 0)
    {
        // Must run before the loop: it sets param_ramping and param_step, which conditioning_value
        // reads.
        const float start = begin_conditioning (param, n);
        for (int i = 0; i < n; ++i)
        {
            conditioned_input[0] = in[i];
            // Example: prev_param 0, param 1, n 4 gives a step of 0.25 and values 0.25, 0.5, 0.75,
            // 1.0, so the last sample reaches param.
            conditioned_input[1] = conditioning_value (start, param, i);
            // The dry sample is read back from conditioned_input rather than in[i], so writing
            // out[i] is harmless when out aliases in.
            out[i] = kernels->step_conditioned (conditioned_model, conditioned_input) + conditioned_input[0];
        }
    }
    // Set even when n <= 0, so the next block starts from this param and does not ramp.
    prev_param = param;
}

void RT_LSTM::process_pair (RT_LSTM& left, RT_LSTM& right, const float* in_left, const float* in_right,
                            float* out_left, float* out_right, int n) noexcept
{
    // Different kernel tables cannot share one pass, so each network runs its own single call.
    if (left.kernels != right.kernels)
    {
        left.process (in_left, out_left, n);
        right.process (in_right, out_right, n);
    }
    else if (n > 0)
    {
        // Only the left kernel table is used; the pointers are equal here, so it is also the right
        // one's.
        left.kernels->run_plain_pair (left.plain_model, right.plain_model, in_left, out_left, in_right, out_right, n);
    }
}

void RT_LSTM::process_pair (RT_LSTM& left, RT_LSTM& right, const float* in_left, const float* in_right, float param,
                            float* out_left, float* out_right, int n) noexcept
{
    if (left.kernels != right.kernels)
    {
        left.process (in_left, param, out_left, n);
        right.process (in_right, param, out_right, n);
        return;
    }

    if (n > 0)
    {
        // Each network keeps its own ramp, since the two prev_param values may differ.
        const float start_left = left.begin_conditioning (param, n);
        const float start_right = right.begin_conditioning (param, n);
        for (int i = 0; i < n; ++i)
        {
            left.conditioned_input[0] = in_left[i];
            left.conditioned_input[1] = left.conditioning_value (start_left, param, i);
            right.conditioned_input[0] = in_right[i];
            right.conditioned_input[1] = right.conditioning_value (start_right, param, i);
            float y[2];
            left.kernels->step_conditioned_pair (left.conditioned_model, right.conditioned_model, left.conditioned_input,
                                                 right.conditioned_input, y);
            out_left[i] = y[0] + left.conditioned_input[0];
            out_right[i] = y[1] + right.conditioned_input[0];
        }
    }
    left.prev_param = param;
    right.prev_param = param;
}

float RT_LSTM::begin_conditioning (float param, int n) noexcept
{
    // An unordered comparison (a NaN on either side) counts as a change.
    param_ramping = ! (param == prev_param);
    if (param_ramping)
        param_step = (param - prev_param) / static_cast<float> (n);
    return prev_param;
}

float RT_LSTM::conditioning_value (float start, float param, int i) const noexcept
{
    // Without a ramp every sample gets param itself; with one, sample i gets start + (i + 1) *
    // param_step.
    return param_ramping ? start + static_cast<float> (i + 1) * param_step : param;
}

bool RT_LSTM::set_simd_path (SimdPath path) noexcept
{
    // An unsupported path leaves kernels unchanged.
    if (! simd_path_supported (path))
        return false;
    kernels = &lstm_kernels (path);
    return true;
}
