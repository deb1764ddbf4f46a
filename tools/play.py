"""The main job: the strategy at the stand-in host's simulated table.

Prints, for the table's chip values and the money settings, the optimal base
unit with its estimate, and the estimate for each chip value.
"""

import argparse
import pathlib
import random
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path[:0] = [str(ROOT / "build"), str(ROOT / "standin")]

import Didired  # noqa: E402
import Rotaplay  # noqa: E402


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--casino", default="stand-in casino")
    parser.add_argument("--table", default="roulette 1")
    parser.add_argument("--currency", default="EUR")
    parser.add_argument("--balance", type=float, default=100.0, help="starting balance")
    parser.add_argument("--goal", type=float, default=10.0, help="profit goal")
    parser.add_argument("--max-loss", type=float, default=50.0, help="loss limit")
    parser.add_argument("--seed", type=int, default=None, help="seed of the estimates' generator")
    args = parser.parse_args(argv)
    if args.seed is not None:
        random.seed(args.seed)

    base_unit, percentage = Didired.Didired_Optimal_Base_Unit(
        args.casino, args.table, args.currency, args.balance, args.goal, args.max_loss, None)
    print(f"optimal base unit {base_unit} {args.currency}: goal reached in {percentage} % of simulated runs")
    for chip in Rotaplay.get_base_units(args.casino, args.table, args.currency):
        eligible = chip <= args.goal and chip <= args.balance and chip <= args.max_loss
        estimate = Didired.Didired_Percentage(chip, args.balance, args.goal, args.max_loss, None, True) if eligible else 0.0
        print(f"  base unit {chip:>6}: {estimate:6.2f} %")


if __name__ == "__main__":
    main()
