"""The effect's network: LSTM(1 -> 40), dense 40 -> 1, input added to output."""

import numpy as np
from scipy import ndimage
import torch
from torch import nn

HIDDEN = 40


class ResidualLSTM(nn.Module):
    def __init__(self):
        super().__init__()
        self.rec = nn.LSTM(1, HIDDEN, batch_first=True)
        self.lin = nn.Linear(HIDDEN, 1)

    def forward(self, x, state=None):
        h, state = self.rec(x, state)
        return self.lin(h) + x, state


def initialise(model, seed):
    """Start from weights that let a tiny input drive the cell hard.

    The cell-input (g) gate's input weights get random signs and magnitudes
    spread log-uniformly over 1..300: the inputs are small (a high-gain stage
    already clips at a few millivolts), and the default initialisation left
    those units in their linear range and stalled. The output weights start
    small so the untrained model is close to the residual path alone.
    """
    gen = torch.Generator().manual_seed(seed)
    with torch.no_grad():
        for p in model.parameters():
            bound = 1.0 / np.sqrt(HIDDEN)
            p.copy_(torch.rand(p.shape, generator=gen) * 2 * bound - bound)
        w = model.rec.weight_ih_l0
        mags = torch.exp(torch.rand(HIDDEN, generator=gen) * np.log(300.0))
        signs = torch.where(torch.rand(HIDDEN, generator=gen) < 0.5, -1.0, 1.0)
        w[2 * HIDDEN:3 * HIDDEN, 0] = mags * signs
        model.lin.weight.copy_((torch.rand(1, HIDDEN, generator=gen) * 2 - 1) * 0.01)
        model.lin.bias.zero_()


def add_linear_pair(model, x, top_slope, small=0.05, ratio=100.0):
    """Turns the two least used units into a path that is linear up to the
    top of the level range, without changing the small-signal gain.

    With the input added to the output, the dense layer must supply nearly
    -x at +14 dBFS (the circuit's output is x times its volume, or bounded
    for the inverting stage), which units that clip at millivolts cannot:
    their sum is bounded by the sum of the dense weights. Unit A gets a
    cell input of `small` * x and no memory (input and output gates open,
    forget gate shut), so its output is tanh(tanh(small * x)), nearly linear
    up to |x| = 5; unit B the same with `ratio` times the input weight. Their
    dense weights k and -k / ratio cancel for small inputs; for large ones B
    saturates and A adds `top_slope` * x. Nothing else reads the two units.
    `x` is a stretch of network input on which the least used units (by
    |dense weight| times output RMS) are chosen.
    """
    n = HIDDEN
    with torch.no_grad():
        h, _ = model.rec(torch.as_tensor(x, dtype=torch.float32)[None, :, None])
        use = (model.lin.weight[0].abs() * h[0].std(0)).numpy()
        units = np.argsort(use)[:2]
        k = top_slope / small
        for j, w_in, w_out in ((units[0], small, k), (units[1], small * ratio, -k / ratio)):
            for g in range(4):
                model.rec.weight_ih_l0[g * n + j] = 0.0
                model.rec.weight_hh_l0[g * n + j] = 0.0
                model.rec.bias_ih_l0[g * n + j] = 0.0
                model.rec.bias_hh_l0[g * n + j] = 0.0
            model.rec.weight_hh_l0[:, j] = 0.0
            model.rec.weight_ih_l0[2 * n + j, 0] = w_in
            model.rec.bias_ih_l0[j] = 10.0           # input gate open
            model.rec.bias_ih_l0[n + j] = -10.0      # forget gate shut
            model.rec.bias_ih_l0[3 * n + j] = 10.0   # output gate open
            model.lin.weight[0, j] = w_out
    return [int(u) for u in units]


def esr(pred, target, eps=1e-10):
    return torch.sum((target - pred) ** 2) / (torch.sum(target ** 2) + eps)


def pre_emphasis(x, coeff=0.85):
    return x[:, 1:] - coeff * x[:, :-1]


def training_loss(pred, target):
    """ESR of the plain and the pre-emphasised signal plus a DC term."""
    dc = torch.mean(target - pred) ** 2 / (torch.mean(target ** 2) + 1e-10)
    return esr(pred, target) + esr(pre_emphasis(pred), pre_emphasis(target)) + dc


def energy_weights(target, small_signal_gain, volume, window=2400, hold=24000, floor_db=-60.0):
    """Per-sample loss weight: 1 / (local energy of the target + floor).

    The local energy is the mean square over `window` samples, held at its
    largest value over `hold` samples around each sample, so every passage,
    quiet or loud, counts by its error relative to its own level, and the
    silence right after a loud passage (where the circuit's coupling
    capacitors still recover) is not weighed as if it were a quiet passage.
    The floor is a tenth of the energy of a sine peaking at `floor_db` at the
    network input after the setting's small-signal gain and volume: below
    that level (and in long silence) errors count as absolute ones.
    """
    y2 = np.asarray(target, np.float64) ** 2
    kernel = np.ones(window) / window
    local = ndimage.maximum_filter1d(np.convolve(y2, kernel, mode="same"), hold)
    floor = (10.0 ** (floor_db / 20.0) * abs(small_signal_gain) * volume) ** 2 / 20.0
    return (1.0 / (local + floor)).astype(np.float32)


def weighted_loss(pred, target, weight):
    """Energy-weighted squared error of the plain and the pre-emphasised signal.

    The error's mean over the window (1024 samples: everything below about
    47 Hz) is left out, as the plug-in's 35 Hz high-pass after the network
    removes it: otherwise a constant offset in the silences, weighed there by
    1 / floor, outweighs everything else. An offset that switches still shows
    as a step inside a window.
    """
    e = target - pred
    mean = torch.mean(e, dim=1, keepdim=True)
    e = e - mean
    plain = torch.mean(weight * e ** 2)
    emph = torch.mean(weight[:, 1:] * pre_emphasis(e) ** 2)
    # The offset itself is held by a term relative to the whole batch's
    # energy: large offsets (which step when the model is loaded or when the
    # playing changes) cost, the small rest offsets the high-pass removes do not.
    dc = torch.mean(mean ** 2) / (torch.mean(target ** 2) + 1e-10)
    return plain + emph + dc


def symmetry_loss(pred, weight):
    """Energy-weighted square of the even part of the response.

    The batch holds each segment twice, the second half negated: the circuit
    is odd-symmetric, so the two outputs must be negatives of each other, and
    their half sum is the part of the output that makes even harmonics. The
    plain loss barely sees it (an even harmonic 30 dB down is 0.1 % of the
    energy), so it is held by a term of its own. Its mean over the window is
    left out, as in `weighted_loss`: the high-pass after the network removes it.
    """
    half = pred.shape[0] // 2
    even = 0.5 * (pred[:half] + pred[half:2 * half])
    even = even - torch.mean(even, dim=1, keepdim=True)
    w = weight[:half]
    return torch.mean(w * even ** 2) + torch.mean(w[:, 1:] * pre_emphasis(even) ** 2)


def remove_rest_offset(model, samples=48000):
    """Moves the output at rest (one second of silence from zero state) to 0
    through the dense bias, which changes nothing else. Returns the offset."""
    with torch.no_grad():
        y, _ = model(torch.zeros(1, samples, 1))
        offset = float(y[0, -1, 0])
        model.lin.bias -= offset
    return offset


def rest_outputs(model, amplitudes=(0.003, 0.01, 0.03, 0.1, -0.01), settle=48000):
    """Output at rest `settle` samples after a 5 ms half-sine pulse of each
    amplitude, the pulse itself after `settle` samples of silence from zero
    state; first the output without any pulse."""
    n_pulse = 240
    pulse = torch.sin(torch.pi * torch.arange(n_pulse) / n_pulse)
    x = torch.zeros(1 + len(amplitudes), 2 * settle, 1)
    for k, a in enumerate(amplitudes):
        x[1 + k, settle:settle + n_pulse, 0] = a * pulse
    with torch.no_grad():
        y, _ = model(x)
    return y[:, -1, 0].numpy()


def rest_state_gap(model):
    """Largest difference between the output at rest after a small pulse
    and without one: 0 for a network with a single state at rest."""
    rest = rest_outputs(model)
    return float(np.max(np.abs(rest[1:] - rest[0])))


def damp_recurrence(model, unit, scale):
    """Scales the recurrent weights into all four gates of one unit."""
    with torch.no_grad():
        for g in range(4):
            model.rec.weight_hh_l0[g * HIDDEN + unit, :] *= scale


def run_long(model, x, segment=96000, warmup=4096):
    """Output for a long 1-D signal, in segments run side by side.

    Each segment starts from zero state `warmup` samples early; the network's
    memory is far shorter than that, so the result equals one pass over the
    whole signal to float32 rounding.
    """
    n = len(x)
    starts = list(range(0, n, segment))
    batch = np.zeros((len(starts), segment + warmup), dtype=np.float32)
    for k, s in enumerate(starts):
        lo = max(0, s - warmup)
        piece = x[lo:min(n, s + segment)]
        batch[k, warmup - (s - lo): warmup - (s - lo) + len(piece)] = piece
    with torch.no_grad():
        out, _ = model(torch.from_numpy(batch)[:, :, None])
    out = out[:, warmup:, 0].numpy()
    return np.concatenate([out[k, :min(segment, n - s)] for k, s in enumerate(starts)])
