"""The effect's network: LSTM(1 -> 40), dense 40 -> 1, input added to output."""

import numpy as np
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


def esr(pred, target, eps=1e-10):
    return torch.sum((target - pred) ** 2) / (torch.sum(target ** 2) + eps)


def pre_emphasis(x, coeff=0.85):
    return x[:, 1:] - coeff * x[:, :-1]


def training_loss(pred, target):
    """ESR of the plain and the pre-emphasised signal plus a DC term."""
    dc = torch.mean(target - pred) ** 2 / (torch.mean(target ** 2) + 1e-10)
    return esr(pred, target) + esr(pre_emphasis(pred), pre_emphasis(target)) + dc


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
