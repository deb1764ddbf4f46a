"""The price of solves made side by side on the machine's cores: never less
time than the longest of them takes alone, never less memory than the
largest holds."""

import os

import pytest

import didired_odds

SETTINGS = (1000, 100, 500)


@pytest.mark.parametrize("chips", [
    [0.01, 1, 2],      # one chain far larger than the others
    [0.01, 0.02, 5],
    [0.05, 0.01],
], ids=str)
def test_the_chips_together_are_priced_at_least_at_their_largest_solve(chips):
    together = didired_odds.cost(chips, *SETTINGS, option="Martingale", operation="best_base_unit")
    alone = [didired_odds.cost(chip, *SETTINGS, option="Martingale") for chip in chips]
    assert together["seconds"] >= max(cost["seconds"] for cost in alone) * (1 - 1e-9)
    assert together["bytes"] >= max(cost["bytes"] for cost in alone) * (1 - 1e-9)
    # and no more than each solved after the other
    assert together["seconds"] <= sum(cost["seconds"] for cost in alone) * (1 + 1e-9) + 0.01


@pytest.mark.parametrize("threads", [1, 2, 3])
def test_no_more_solves_are_priced_at_once_than_the_threads_allowed(monkeypatch, threads):
    monkeypatch.setenv("DIDIRED_ODDS_THREADS", str(threads))
    chips = [0.5, 0.51, 0.52, 0.53]  # chains of about the same size
    together = didired_odds.cost(chips, *SETTINGS, option="Martingale", operation="best_base_unit")
    alone = [didired_odds.cost(chip, *SETTINGS, option="Martingale")["seconds"] for chip in chips]
    # The work of the four, on `threads` cores at most. Each priced alone
    # also pays what its own call spends beside its solve (well under
    # 0.1 ms), which the four together pay once.
    assert together["seconds"] >= (sum(alone) - (len(chips) - 1) * 1e-4) / threads * (1 - 1e-9)


# The price is the plain build's: the sanitizers' shadow, red zones and
# quarantine of freed blocks add their own.
@pytest.mark.skipif(bool(os.environ.get("DIDIRED_PRELOAD")), reason="the sanitizers hold memory of their own")
@pytest.mark.parametrize("threads", [1, 2])
def test_one_thread_holds_one_chain_at_a_time(threads):
    # Three chains of 8 MiB each solved one after the other on a thread: the
    # peak is one chain's per thread, as priced, not the sum of those solved.
    from standin_host.project_paths import BUILD_DIR

    import measured_child

    call = measured_child.measured(BUILD_DIR, "best_base_unit", ([1, 2, 5], 30000, 1500, 15000), threads=threads)
    assert call.refusal is None
    assert call.cost["bytes"] >= 4 * 2 ** 20  # far above the allocator's and the interpreter's own
    assert call.cost["bytes"] / 1.5 <= call.peak <= 1.5 * call.cost["bytes"]
