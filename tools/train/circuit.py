"""Reference boost/overdrive circuit, simulated at the five Boost settings.

Signal flow (one full-scale unit = 1 V at the circuit input):

  input coupling high-pass (C_in into R_bias)
  -> op-amp gain stage with antiparallel silicon diodes in its feedback:
       non-inverting: V_out = V_in + V_fb
       inverting:     V_out = -V_fb
     where V_fb, the voltage across the feedback network (R_f || C_f ||
     diodes), obeys
       C_f dV_fb/dt = i_in - V_fb / R_f - 2 I_s sinh(V_fb / (n V_t))
     and i_in is the current through the ground leg (R_g in series with
     C_g) or, for the inverting stage, the input leg; C_g sets the bass cut
     before the clipping.
  -> tone low-pass (first-order RC)
  -> output level (a volume pot, a plain attenuation)
  -> output coupling high-pass.

The feedback equation is solved with backward Euler and Newton's method at
8x oversampling. To keep numpy busy with long vectors, the signal is cut into
independent chunks that overlap by a warm-up stretch; the equation forgets
its state within microseconds (R_f C_f), so the joins are exact to well below
1e-6 (checked by chunk_join_error()). The linear filters run sequentially
over the whole signal.
"""

import math
from dataclasses import dataclass

import numpy as np
from scipy import signal

SAMPLE_RATE = 48000
OVERSAMPLING = 8

# 1N4148-like silicon diode.
DIODE_IS = 2.52e-9
DIODE_N = 1.752
THERMAL_VOLTAGE = 0.02585

C_IN = 0.1e-6
R_BIAS = 510e3
C_OUT = 1e-6
R_LOAD = 100e3


@dataclass(frozen=True)
class Setting:
    name: str
    inverting: bool
    r_g: float      # ground leg (non-inverting) or input leg (inverting), ohm
    c_g: float      # capacitor in series with r_g, farad
    r_f: float      # feedback resistor, ohm
    c_f: float      # feedback capacitor, farad
    tone_hz: float  # tone low-pass corner
    volume: float   # output level (attenuation 0..1), set by calibration

    def small_signal_gain(self):
        ratio = self.r_f / self.r_g
        return -ratio if self.inverting else 1.0 + ratio


# Boost positions 1..5 (index 0..4). The volume values were calibrated with
# calibrate_volumes() so that every position, after the plug-in's fixed
# compensation, plays the reference strum (guitar_synth.fixture_clip) at the
# dry level with the default drive and output level.
SETTINGS = [
    Setting("light boost", False, 10e3, 1e-6, 22e3, 1e-9, 8000.0, 0.375243),
    Setting("inverting crunch", True, 4.7e3, 0.1e-6, 39e3, 470e-12, 4500.0, 0.296341),
    Setting("mid-hump overdrive", False, 4.7e3, 0.047e-6, 68e3, 220e-12, 3500.0, 0.297601),
    Setting("overdrive", False, 4.7e3, 0.047e-6, 200e3, 100e-12, 3000.0, 0.319238),
    Setting("high-gain overdrive", False, 4.7e3, 0.1e-6, 470e3, 51e-12, 2500.0, 0.371883),
]

# Fixed compensation of the plug-in after the network, per boost index (dB),
# and the chain's default pre-gain and output level around the network.
COMPENSATION_DB = [19.0, 16.0, 14.0, 12.0, 10.0]
DEFAULT_PRE_GAIN = 0.25
DEFAULT_OUTPUT_LEVEL = 0.4


def first_order_highpass(fc, fs=SAMPLE_RATE):
    return signal.bilinear([1.0, 0.0], [1.0, 2 * np.pi * fc], fs)


def first_order_lowpass(fc, fs=SAMPLE_RATE):
    w = 2 * np.pi * fc
    return signal.bilinear([w], [1.0, w], fs)


def input_leg_current(v_in, setting):
    """Current through R_g in series with C_g, driven by v_in (exact RC)."""
    fc = 1.0 / (2 * np.pi * setting.r_g * setting.c_g)
    b, a = first_order_highpass(fc)
    return signal.lfilter(b, a, v_in) / setting.r_g


def solve_feedback(i_in, setting, fs, v0=None):
    """Backward-Euler/Newton solution of the feedback equation.

    i_in has shape (chunks, samples); every chunk is solved independently,
    starting from v0 (zero by default). Returns V_fb of the same shape.
    """
    dt = 1.0 / fs
    g_c = setting.c_f / dt
    g_r = 1.0 / setting.r_f
    inv_nvt = 1.0 / (DIODE_N * THERMAL_VOLTAGE)
    two_is = 2.0 * DIODE_IS
    chunks, length = i_in.shape
    v = np.zeros(chunks) if v0 is None else v0.copy()
    out = np.empty_like(i_in)
    max_step = 4.0 * DIODE_N * THERMAL_VOLTAGE
    for n in range(length):
        rhs = i_in[:, n] + g_c * v
        x = v.copy()
        for _ in range(40):
            e = np.exp(np.clip(x * inv_nvt, -80.0, 80.0))
            sinh = 0.5 * (e - 1.0 / e)
            cosh = 0.5 * (e + 1.0 / e)
            f = (g_c + g_r) * x + two_is * sinh - rhs
            df = g_c + g_r + two_is * inv_nvt * cosh
            step = np.clip(f / df, -max_step, max_step)
            x -= step
            if np.max(np.abs(step)) < 1e-12:
                break
        v = x
        out[:, n] = v
    return out


def feedback_voltage(i_in, setting, chunk=2048, overlap=256):
    """Oversampled, chunk-parallel solution over a whole signal."""
    up = signal.resample_poly(i_in, OVERSAMPLING, 1)
    fs = SAMPLE_RATE * OVERSAMPLING
    c_os, o_os = chunk * OVERSAMPLING, overlap * OVERSAMPLING
    n = len(up)
    count = max(1, math.ceil(n / c_os))
    padded = np.zeros(count * c_os + o_os)
    padded[o_os:o_os + n] = up
    idx = np.arange(count)[:, None] * c_os + np.arange(c_os + o_os)[None, :]
    solved = solve_feedback(padded[idx], setting, fs)[:, o_os:]
    v_os = solved.reshape(-1)[:n]
    return signal.resample_poly(v_os, 1, OVERSAMPLING)[: len(i_in)]


def simulate(x, setting, volume=None, chunk=2048, overlap=256):
    """Circuit output for the input x (volts, SAMPLE_RATE), float64."""
    x = np.asarray(x, dtype=np.float64)
    b, a = first_order_highpass(1.0 / (2 * np.pi * C_IN * R_BIAS))
    v_in = signal.lfilter(b, a, x)
    v_fb = feedback_voltage(input_leg_current(v_in, setting), setting, chunk, overlap)
    v = -v_fb if setting.inverting else v_in + v_fb
    b, a = first_order_lowpass(setting.tone_hz)
    v = signal.lfilter(b, a, v)
    v = v * (setting.volume if volume is None else volume)
    b, a = first_order_highpass(1.0 / (2 * np.pi * C_OUT * R_LOAD))
    return signal.lfilter(b, a, v)


def chain_highpass_35(x, fs=SAMPLE_RATE):
    """The plug-in's fixed second-order 35 Hz high-pass after the network."""
    b, a = signal.butter(2, 35.0, btype="highpass", fs=fs)
    return signal.lfilter(b, a, x)


def network_input(guitar, index, pre_gain=DEFAULT_PRE_GAIN):
    """What the network sees in the plug-in for a dry signal at one position."""
    sign = -1.0 if index == 1 else 1.0
    return sign * pre_gain * np.asarray(guitar, dtype=np.float64)


def loudness_after_compensation_db(net_out, guitar, index, output_level=DEFAULT_OUTPUT_LEVEL):
    """RMS level of the wet path (35 Hz high-pass, output level, compensation)
    relative to the RMS level of the dry signal, in dB."""
    wet = chain_highpass_35(net_out) * output_level * 10.0 ** (COMPENSATION_DB[index] / 20.0)
    return 20.0 * np.log10(np.sqrt(np.mean(wet ** 2)) / np.sqrt(np.mean(np.asarray(guitar) ** 2)))


def calibrate_volumes(reference_guitar, target_db=0.0):
    """Volume per setting that puts the reference riff at target_db after
    the compensation (volume is a linear factor after the nonlinearity)."""
    volumes = []
    for index, s in enumerate(SETTINGS):
        y = simulate(network_input(reference_guitar, index), s, volume=1.0)
        level = loudness_after_compensation_db(y, reference_guitar, index)
        volumes.append(10.0 ** ((target_db - level) / 20.0))
    return volumes


def solve_sequential(x, setting):
    """Plain sample-by-sample solution of the whole signal, for checking."""
    b, a = first_order_highpass(1.0 / (2 * np.pi * C_IN * R_BIAS))
    i_in = input_leg_current(signal.lfilter(b, a, x), setting)
    up = signal.resample_poly(i_in, OVERSAMPLING, 1)
    v = solve_feedback(up[None, :], setting, SAMPLE_RATE * OVERSAMPLING)[0]
    return signal.resample_poly(v, 1, OVERSAMPLING)[: len(x)]


def chunk_join_error(x, setting, chunk=2048, overlap=256):
    """Largest difference between the chunked and the sequential solution."""
    b, a = first_order_highpass(1.0 / (2 * np.pi * C_IN * R_BIAS))
    i_in = input_leg_current(signal.lfilter(b, a, x), setting)
    chunked = feedback_voltage(i_in, setting, chunk, overlap)
    return float(np.max(np.abs(chunked - solve_sequential(x, setting))))
