"""The report is written never through a link: made whole in a new file
beside it (O_CREAT|O_EXCL|O_NOFOLLOW), then moved into place."""

import argparse
import os

import pytest

from didired_job import report

SECRET = "the user's own file\n"


def data():
    args = argparse.Namespace(casino="stand-in casino", table="roulette 1", currency="EUR", balance=100, goal=10,
                              max_loss=50, progression="Martingale", wait=0, table_limit=500)
    return report.ReportData(args=args, seed=7, table=None, settings=None, odds=None, odds_reason="none",
                             goal_curve=[], runs=[])


@pytest.mark.parametrize("planted", ["report.html", "report.html.partial", ".report.html.partial"])
def test_a_planted_link_is_never_written_through(tmp_path, planted):
    victim = tmp_path / "victim.html"
    victim.write_text(SECRET)
    folder = tmp_path / "out"
    folder.mkdir()
    (folder / planted).symlink_to(victim)
    written = report.write_report(folder / "report.html", data(), charts=False)
    assert victim.read_text() == SECRET
    assert written == folder / "report.html" and not written.is_symlink()
    assert "Didired at the simulated table" in written.read_text()
    # Nothing else is left beside it: the planted link, and no temporary file.
    assert sorted(os.listdir(folder)) == sorted({"report.html", planted})


def test_an_interrupted_write_leaves_the_old_report_and_nothing_beside_it(tmp_path, monkeypatch):
    path = tmp_path / "report.html"
    path.write_text("the earlier report")

    def interrupted(*_):
        raise KeyboardInterrupt

    monkeypatch.setattr(os, "replace", interrupted)
    with pytest.raises(KeyboardInterrupt):
        report.write_report(path, data(), charts=False)
    assert path.read_text() == "the earlier report" and os.listdir(tmp_path) == ["report.html"]
