"""Model file writer and reader.

The file is one line of JSON without a final line break: "model_data" with
the fixed description of the network, then "state_dict" with the six tensors
in PyTorch's naming and gate order (i, f, g, o). Members are separated by
", " and keys from values by ": ". Every number is the shortest decimal that
reads back as the same float32.
"""

import json

import numpy as np
import torch

import network

MODEL_DATA = (
    '{"model": "SimpleRNN", "input_size": 1, "skip": 1, "output_size": 1, '
    '"unit_type": "LSTM", "num_layers": 1, "hidden_size": 40, "bias_fl": true}'
)
TENSOR_ORDER = ("rec.weight_ih_l0", "rec.weight_hh_l0", "rec.bias_ih_l0",
                "rec.bias_hh_l0", "lin.weight", "lin.bias")
SHAPES = {"rec.weight_ih_l0": (160, 1), "rec.weight_hh_l0": (160, 40),
          "rec.bias_ih_l0": (160,), "rec.bias_hh_l0": (160,),
          "lin.weight": (1, 40), "lin.bias": (1,)}


def format_float32(v):
    """Shortest decimal that reads back as this float32 (numpy's Dragon4)."""
    f = np.float32(v)
    if not np.isfinite(f):
        raise ValueError(f"non-finite weight {f}")
    return str(f)


def format_tensor(a):
    if a.ndim == 1:
        return "[" + ", ".join(format_float32(v) for v in a) + "]"
    return "[" + ", ".join(format_tensor(row) for row in a) + "]"


def model_json(state_dict):
    parts = []
    for name in TENSOR_ORDER:
        a = state_dict[name].detach().cpu().numpy().astype(np.float32)
        if a.shape != SHAPES[name]:
            raise ValueError(f"{name}: shape {a.shape}, expected {SHAPES[name]}")
        parts.append(f'"{name}": {format_tensor(a)}')
    return '{"model_data": ' + MODEL_DATA + ', "state_dict": {' + ", ".join(parts) + "}}"


def write_model(state_dict, path):
    text = model_json(state_dict)
    with open(path, "w", encoding="ascii", newline="") as f:
        f.write(text)
    return text


def read_model(path):
    """A ResidualLSTM holding the weights of a model file (as float32)."""
    with open(path, encoding="ascii") as f:
        doc = json.load(f)
    model = network.ResidualLSTM()
    sd = {name: torch.tensor(np.array(doc["state_dict"][name], dtype=np.float32))
          for name in TENSOR_ORDER}
    model.load_state_dict(sd)
    return model, doc


def check_round_trip(state_dict, path):
    """Every number in the file reads back bit-exactly; layout as written."""
    with open(path, "rb") as f:
        raw = f.read()
    if raw.endswith(b"\n") or b"\n" in raw:
        raise ValueError("model file must be one line without a line break")
    if raw.decode("ascii") != model_json(state_dict):
        raise ValueError("model file differs from the writer's output")
    model, _ = read_model(path)
    for name in TENSOR_ORDER:
        want = state_dict[name].detach().cpu().numpy().astype(np.float32)
        got = model.state_dict()[name].numpy()
        if not np.array_equal(want.view(np.uint32), got.view(np.uint32)):
            raise ValueError(f"{name} does not read back exactly")
