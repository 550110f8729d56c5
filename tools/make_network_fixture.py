#!/usr/bin/python3
"""Writes the network's test fixtures into tests/fixtures/network/.

  plain_model.json        a model file (input_size 1) with PyTorch-initialised
                          weights, scaled so that the gates saturate at times
  plain_reference.json    an input signal and the output of nn.LSTM and
                          nn.Linear plus the input, computed in double
                          precision from the model file's float32 weights
  conditioned_model.json  a model file with input_size 2
  fail_*.json             model files that fail in one of the later tensors;
                          every earlier tensor is valid (all zeros)

The small hand-written failure fixtures beside them are not touched. CI
compares against the committed files; run this again only to change them:

    /usr/bin/python3 tools/make_network_fixture.py
"""

import json
import math
import pathlib

import numpy as np
import torch

HIDDEN = 40
SAMPLES = 4096
OUT = pathlib.Path(__file__).resolve().parent.parent / "tests" / "fixtures" / "network"


def f32(value):
    """A float32 value written so that it reads back exactly."""
    return float(np.float32(value))


def make_modules(input_size, seed):
    torch.manual_seed(seed)
    lstm = torch.nn.LSTM(input_size=input_size, hidden_size=HIDDEN, num_layers=1, batch_first=True)
    linear = torch.nn.Linear(HIDDEN, 1)
    with torch.no_grad():
        # PyTorch's initial weights are small (within 1/sqrt(40)); larger ones
        # drive the gates into both tanh branches and into saturation.
        lstm.weight_ih_l0.mul_(6.0)
        lstm.weight_hh_l0.mul_(4.0)
        lstm.bias_ih_l0.mul_(3.0)
        lstm.bias_hh_l0.mul_(3.0)
        linear.weight.mul_(2.0)
    return lstm, linear


def model_file(input_size, state_dict):
    return {
        "model_data": {"model": "SimpleRNN", "input_size": input_size, "skip": 1, "output_size": 1,
                       "unit_type": "LSTM", "num_layers": 1, "hidden_size": HIDDEN, "bias_fl": True},
        "state_dict": state_dict,
    }


def state_dict_of(lstm, linear):
    def matrix(t):
        return [[f32(v) for v in row] for row in t.detach().numpy().astype(np.float32)]

    def vector(t):
        return [f32(v) for v in t.detach().numpy().astype(np.float32)]

    return {
        "rec.weight_ih_l0": matrix(lstm.weight_ih_l0),
        "rec.weight_hh_l0": matrix(lstm.weight_hh_l0),
        "rec.bias_ih_l0": vector(lstm.bias_ih_l0),
        "rec.bias_hh_l0": vector(lstm.bias_hh_l0),
        "lin.weight": matrix(linear.weight),
        "lin.bias": vector(linear.bias),
    }


def write_json(name, document):
    (OUT / name).write_text(json.dumps(document, separators=(", ", ": ")))


def input_signal():
    rng = np.random.default_rng(7)
    t = np.arange(SAMPLES)
    signal = (0.9 * np.sin(2 * math.pi * 110.0 * t / 48000.0)
              + 0.5 * np.sin(2 * math.pi * 1375.0 * t / 48000.0)
              + 0.2 * rng.standard_normal(SAMPLES))
    # A loud burst drives the cell state far into saturation.
    signal[1500:1800] *= 3.0
    return signal.astype(np.float32)


def reference_output(lstm, linear, signal):
    lstm = lstm.double()
    linear = linear.double()
    x = torch.from_numpy(signal.astype(np.float64)).reshape(1, SAMPLES, 1)
    with torch.no_grad():
        hidden, _ = lstm(x)
        y = linear(hidden).reshape(SAMPLES) + x.reshape(SAMPLES)
    return y.numpy()


def write_reference_fixtures():
    lstm, linear = make_modules(1, seed=3)
    state_dict = state_dict_of(lstm, linear)
    write_json("plain_model.json", model_file(1, state_dict))

    # The reference runs on exactly the weights in the file.
    with torch.no_grad():
        lstm.weight_ih_l0.copy_(torch.tensor(state_dict["rec.weight_ih_l0"]))
        lstm.weight_hh_l0.copy_(torch.tensor(state_dict["rec.weight_hh_l0"]))
        lstm.bias_ih_l0.copy_(torch.tensor(state_dict["rec.bias_ih_l0"]))
        lstm.bias_hh_l0.copy_(torch.tensor(state_dict["rec.bias_hh_l0"]))
        linear.weight.copy_(torch.tensor(state_dict["lin.weight"]))
        linear.bias.copy_(torch.tensor(state_dict["lin.bias"]))
    signal = input_signal()
    expected = reference_output(lstm, linear, signal)
    write_json("plain_reference.json", {"input": [f32(v) for v in signal], "output": [float(v) for v in expected]})

    conditioned_lstm, conditioned_linear = make_modules(2, seed=5)
    write_json("conditioned_model.json", model_file(2, state_dict_of(conditioned_lstm, conditioned_linear)))


def zero_state_dict(input_size):
    return {
        "rec.weight_ih_l0": [[0] * input_size for _ in range(4 * HIDDEN)],
        "rec.weight_hh_l0": [[0] * HIDDEN for _ in range(4 * HIDDEN)],
        "rec.bias_ih_l0": [0] * (4 * HIDDEN),
        "rec.bias_hh_l0": [0] * (4 * HIDDEN),
        "lin.weight": [[0] * HIDDEN],
        "lin.bias": [0],
    }


def write_failure_fixtures():
    def failing(name, change):
        state_dict = zero_state_dict(1)
        change(state_dict)
        write_json(name, model_file(1, state_dict))

    failing("fail_weight_hh_too_few_columns.json", lambda d: d.update({"rec.weight_hh_l0": [[0] * 39] * 160}))
    failing("fail_bias_hh_short.json", lambda d: d.update({"rec.bias_hh_l0": [0] * 159}))
    failing("fail_lin_weight_short.json", lambda d: d.update({"lin.weight": [[0] * 39]}))
    failing("fail_lin_weight_element_string.json", lambda d: d["lin.weight"][0].__setitem__(7, "0.5"))
    failing("fail_lin_bias_missing.json", lambda d: d.pop("lin.bias"))
    failing("fail_lin_bias_empty.json", lambda d: d.update({"lin.bias": []}))


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    write_reference_fixtures()
    write_failure_fixtures()
