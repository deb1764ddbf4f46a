"""The report's charts drawn by worker processes: the same SVG as drawn in
the job's own process, whatever becomes of a worker (lost before its
charts, or a chart that raises there), and no worker left once the charts
are drawn or the workers are closed."""

import os
import signal

import pytest

from didired_job.chart_workers import ChartWorkers
from didired_job.charts import Chart


def charts(count):
    found = []
    for k in range(count):
        chart = Chart(f"bets ({k})", "chance (%)")
        chart.bars(list(range(k + 2)), [(3 * i + k) % 7 for i in range(k + 2)], colour="#1565c0", label="exact")
        chart.line([0, k + 1], [1, 5], colour="#d81b60", dash="--", label=f"line {k}")
        found.append((chart, f"chart-{k}", f"Chart {k}"))
    return found


@pytest.fixture(scope="module")
def drawn_here():
    return ChartWorkers(count=0).draw(charts(5))


@pytest.mark.parametrize("count", [1, 2, 4])
def test_workers_draw_what_the_job_would(count, drawn_here):
    workers = ChartWorkers(count=count)
    processes = [process for process, _ in workers._workers]
    assert len(processes) == count
    assert workers.draw(charts(5)) == drawn_here
    assert not any(process.is_alive() for process in processes)


def test_a_lost_worker_leaves_its_charts_to_the_job(drawn_here):
    workers = ChartWorkers(count=2)
    lost, _ = workers._workers[0]
    os.kill(lost.pid, signal.SIGKILL)
    lost.join(10)
    assert workers.draw(charts(5)) == drawn_here


def test_a_chart_that_fails_in_a_worker_fails_in_the_job():
    broken = Chart("x", "y")
    broken.bars([0, 1, 2], [1, 2], colour="#000000")  # heights that do not match the bars
    workers = ChartWorkers(count=1)
    with pytest.raises(ValueError):
        workers.draw([(broken, "broken", "Broken")])


def test_closed_workers_end_at_once():
    workers = ChartWorkers(count=2)
    processes = [process for process, _ in workers._workers]
    workers.close()
    assert not any(process.is_alive() for process in processes)
    # Closed, they draw nothing: the charts are drawn here.
    assert workers.draw(charts(1)) == ChartWorkers(count=0).draw(charts(1))


def test_a_ctrl_c_while_the_workers_start_is_not_theirs(capfd):
    """They start with Ctrl-C blocked and ignore it: a SIGINT to each while it
    starts up neither ends it nor prints a traceback."""
    workers = ChartWorkers(count=2)
    processes = [process for process, _ in workers._workers]
    for moment in range(2):  # as it starts, then a second later (importing or waiting)
        for process in processes:
            os.kill(process.pid, signal.SIGINT)
        for process in processes:
            process.join(1.0)
            assert process.is_alive()
    assert workers.draw(charts(2)) == ChartWorkers(count=0).draw(charts(2))
    assert "Traceback" not in capfd.readouterr().err
