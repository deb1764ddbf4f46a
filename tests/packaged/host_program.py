"""A small host, as an integrator packages one: its own modules (the
stand-in's Rotaplay and Live_Graph), Panelgraft editing its page when
imported, then the strategy's figures from fixed seeds, written as JSON to
the file named by the first argument. Unfrozen, the second argument names
the folder that stands for sys._MEIPASS."""

import json
import os
import random
import sys

import Live_Graph  # noqa: F401  (the host's own modules, imported by the host)
import Rotaplay  # noqa: F401

if not getattr(sys, "frozen", False):
    sys._MEIPASS = sys.argv[2]

import Panelgraft  # noqa: E402  (edits index.html and scripts.js in the page folder)
import Didired  # noqa: E402
import didired_odds  # noqa: E402

SEED = 20261230


def seeded(run):
    random.seed(SEED)
    return run()


def page_file(name):
    with open(os.path.join(sys._MEIPASS, name), encoding="utf-8") as file:
        return file.read()


figures = {
    "frozen": bool(getattr(sys, "frozen", False)),
    "page_folder": sys._MEIPASS,
    "panelgraft_folder": Panelgraft.base_path,
    "index.html": page_file("index.html"),
    "scripts.js": page_file("scripts.js"),
    "simulator": seeded(lambda: [Didired.Didired_Simulator(1, 100, 10, 50) for _ in range(200)]),
    "estimate": seeded(lambda: Didired.Didired_Percentage(1, 100, 10, 50, "host", False)),
    "search": seeded(lambda: list(Didired.Didired_Optimal_Base_Unit("stand-in casino", "roulette 1", "EUR",
                                                                    100, 10, 50, None))),
    "odds": didired_odds.odds(1, 100, 10, 50, option="Fibonacci", table_limit=500),
    "messagebox": Didired.messagebox.__name__,
    "json": Didired.json.__name__,
}
with open(sys.argv[1], "w", encoding="utf-8") as out:
    json.dump(figures, out)
