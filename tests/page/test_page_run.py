"""One page run in this interpreter (standin_host.page_run.play): the
stand-in host plays it and tells the host's figures; the driver's hooks add
theirs; the strategy's clock and the host's table are put back after it."""

import io
import json

import pytest

import Didired
import Rotaplay
from page_support import SEED, didired_form
from standin_host import form_rules, page_run


class Recording(page_run.RunHooks):
    busy = "working it out"

    def __init__(self):
        self.calls = []

    def figures(self, table):
        self.calls.append("figures")
        return {"streak": 7}

    def finished(self, table, played):
        self.calls.append(("finished", played["option"], played["seed"], table.record.result))
        return {"report": "a report", "odds_note": "told by the hooks"}


def play(tmp_path, monkeypatch, hooks):
    monkeypatch.setenv("APPDATA", str(tmp_path / "appdata"))
    form = didired_form(option="Martingale", wait="0")
    settings, problems = form_rules.validate(form, "100")
    assert problems == []
    form_rules.write_form_data(form)
    channel = io.StringIO()
    watch = page_run.Watch(channel, settings["balance"])
    page_run.play(dict(settings=settings, seed=SEED, data_dir=str(tmp_path / "data"), stake_limit=None,
                       hooks=hooks), watch)
    told = [json.loads(line)["figures"] for line in channel.getvalue().splitlines()]
    return told[-1], told


@pytest.mark.parametrize("hooks", [None, Recording()], ids=["the stand-in alone", "with hooks"])
def test_the_strategys_clock_and_the_hosts_table_are_put_back_after_a_run(tmp_path, monkeypatch, hooks):
    before = Didired.time, Didired.datetime, Rotaplay.installed()
    last, _ = play(tmp_path, monkeypatch, hooks)
    assert last["state"] == "finished" and last["outcome"] in ("Won", "Lost", "Table Limit", "Tied")
    assert (Didired.time, Didired.datetime, Rotaplay.installed()) == before


def test_the_hooks_add_their_figures_and_the_stand_in_alone_adds_none(tmp_path, monkeypatch):
    hooks = Recording()
    last, told = play(tmp_path / "driven", monkeypatch, hooks)
    assert last["streak"] == 7 and last["report"] == "a report" and last["odds_note"] == "told by the hooks"
    assert "working it out" in [figures["odds_note"] for figures in told]
    assert "figures" in hooks.calls and hooks.calls[-1] == ("finished", "Martingale", SEED, last["outcome"])
    alone, _ = play(tmp_path / "alone", monkeypatch, None)
    assert (alone["streak"], alone["report"], alone["odds"], alone["odds_note"]) == (None, None, None, None)
    # The same run at the same wheel; only its date may differ.
    assert alone["record"][1:] == last["record"][1:] and alone["outcome"] == last["outcome"]
