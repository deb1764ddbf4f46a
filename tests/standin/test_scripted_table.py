"""The scripted table: its answers, its defaults and its call log."""

import collections

import pytest

import Live_Graph
import Rotaplay
from standin_host.scripted_table import Always, Call, Each, RecordingGraph, ScriptedTable

C, T = "casino", "table"


def test_a_plain_value_answers_every_call():
    table = ScriptedTable(can_I_bet=False, result_check=17)
    assert [table.can_I_bet(C, T) for _ in range(3)] == [False] * 3
    assert table.result_check(C, T, 4) == 17


def test_a_list_answers_one_call_per_item_then_fails_naming_the_service():
    table = ScriptedTable(can_I_bet=[True, False])
    assert [table.can_I_bet(C, T), table.can_I_bet(C, T)] == [True, False]
    with pytest.raises(AssertionError, match="can_I_bet was called 3 times but only 2 answers"):
        table.can_I_bet(C, T)
    assert table.names() == ["can_I_bet"] * 3


def test_a_callable_gets_the_call_s_arguments_and_may_fail_like_a_host():
    seen = []

    def click(casino, table, number):
        seen.append((casino, table, number))
        if number == 36:
            raise ConnectionError("the casino page went away")
        return "clicked"

    table = ScriptedTable(click_on_number=click)
    assert table.click_on_number(C, T, 3) == "clicked"
    with pytest.raises(ConnectionError):
        table.click_on_number(C, T, 36)
    assert seen == [(C, T, 3), (C, T, 36)]
    assert table.names() == ["click_on_number", "click_on_number"]  # the failing call is logged too


def test_send_email_s_callable_also_gets_the_sender():
    received = {}
    table = ScriptedTable(send_email=lambda *args, from_addr: received.update(args=args, sender=from_addr))
    table.send_email(*range(11), from_addr="support@example.org")
    assert received == {"args": tuple(range(11)), "sender": "support@example.org"}


@pytest.mark.parametrize("name, args, answer", [
    ("can_I_bet", (C, T), True),
    ("bet_time_closed", (C, T), True),
    ("is_light", (C, T), False),
    ("is_there_a_difference", (C, T), False),
    ("max_bets", (C, T), [1000]),
    ("get_base_units", (C, T, "EUR"), [0.1, 0.2, 0.5, 1, 2, 5, 10, 25]),
    ("find_best_combination", (C, T, "EUR", 0.1 + 0.2, None), collections.OrderedDict([(0.2, 1), (0.1, 1)])),
    ("find_best_combination", (C, T, "EUR", 41.6, None), collections.OrderedDict([(25, 1), (10, 1), (5, 1),
                                                                                   (1, 1), (0.5, 1), (0.1, 1)])),
    ("format_time", (3725,), "1:02:05"),
    ("save_last_results", (C, T), None),
    ("click_at_base_unit", (C, T, "EUR", 1, 100, 100, None), None),
    ("click_on_six", (C, T, 4), None),
    ("mute", (C, T), None),
    ("speak_message", (), None),
    ("save_balance", ([1, 2],), None),
])
def test_services_not_scripted_answer_their_defaults(name, args, answer):
    result = getattr(ScriptedTable(), name)(*args)
    assert result == answer
    if isinstance(answer, collections.OrderedDict):
        assert list(result.items()) == list(answer.items())


def test_the_default_breakdown_uses_the_scripted_chips():
    assert list(ScriptedTable(get_base_units=[0.5, 2]).find_best_combination(C, T, "EUR", 3, None).items()) == \
        [(2, 1), (0.5, 2)]
    assert list(ScriptedTable(chips=[0.25, 1]).find_best_combination(C, T, "EUR", 1.5, None).items()) == \
        [(1, 1), (0.25, 2)]
    with pytest.raises(ValueError, match="cannot be made"):
        ScriptedTable().find_best_combination(C, T, "EUR", 0.05, None)


@pytest.mark.parametrize("answers, expected", [
    (dict(max_bets=[500]), [[500], [500], [500]]),
    (dict(max_bets=(500,)), [(500,), (500,), (500,)]),
    (dict(get_base_units=[]), [[], [], []]),
    (dict(max_bets=[[500], [100], (50,)]), [[500], [100], (50,)]),
    (dict(max_bets=Each([500, 100, 50])), [500, 100, 50]),
    (dict(is_light=Always([True])), [[True], [True], [True]]),
])
def test_sequence_answers_are_values_unless_a_list_of_sequences_or_each(answers, expected):
    table = ScriptedTable(**answers)
    name = next(iter(answers))
    args = (C, T, "EUR") if name == "get_base_units" else (C, T)
    assert [getattr(table, name)(*args) for _ in range(3)] == expected


def test_results_answer_the_latest_result_in_order():
    table = ScriptedTable(results=[5, 5, 12], history=[30, 0])
    assert table.result_check(C, T, 2) == 0  # the history, latest first; only n = 1 deals a result
    assert [table.result_check(C, T, 1) for _ in range(3)] == [5, 5, 12]
    # n > 1 reads the history, latest first, which the results joined in front
    assert [table.result_check(C, T, n) for n in (2, 3, 4, 5)] == [5, 5, 30, 0]
    with pytest.raises(AssertionError, match="all 3 scripted results are used"):
        table.result_check(C, T, 1)
    with pytest.raises(AssertionError, match="history holds only 5 results"):
        table.result_check(C, T, 6)
    assert table.remaining("results") == 0


def test_without_results_result_check_reads_a_fixed_history():
    table = ScriptedTable(history=[8, 9])
    assert [table.result_check(C, T, n) for n in (1, 1, 2)] == [8, 8, 9]
    with pytest.raises(AssertionError, match="history holds only 0"):
        ScriptedTable().result_check(C, T, 1)


def test_calls_are_logged_in_order_with_snapshots_of_their_arguments():
    table = ScriptedTable()
    spins = [0]
    table.save_balance(spins)
    spins.append(1)
    table.send_email(*range(11), from_addr="support@example.org")
    table.click_on_six(C, T, 8)
    assert table.calls == [Call("save_balance", ([0],), {}),
                           Call("send_email", tuple(range(11)), {"from_addr": "support@example.org"}),
                           Call("click_on_six", (C, T, 8), {})]
    assert table.calls[2].name == "click_on_six" and table.calls[2].args == (C, T, 8)
    assert table.names() == ["save_balance", "send_email", "click_on_six"]
    assert table.calls_to("click_on_six") == [Call("click_on_six", (C, T, 8), {})]


def test_a_call_with_the_wrong_arguments_is_refused_and_not_logged():
    table = ScriptedTable()
    with pytest.raises(TypeError, match=r"click_on_number\(casino, table, number, /\)"):
        table.click_on_number(C, T)
    with pytest.raises(TypeError):
        table.send_email(*range(11))  # no sender
    assert table.calls == []


def test_a_misspelt_service_is_refused_at_once():
    with pytest.raises(TypeError, match="'can_i_bet'"):
        ScriptedTable(can_i_bet=True)


def test_pauses_are_logged_and_move_the_virtual_clock():
    table = ScriptedTable(start_time=100.0)
    table.sleep(0.01)
    table.can_I_bet(C, T)
    table.sleep(7)
    assert table.time() == table.clock.time() == 107.01
    assert table.names() == ["sleep", "can_I_bet", "sleep"]
    assert table.calls_to("sleep") == [Call("sleep", (0.01,), {}), Call("sleep", (7,), {})]


def test_remaining_counts_the_unused_answers():
    table = ScriptedTable(can_I_bet=[True, True, False], is_light=False)
    table.can_I_bet(C, T)
    assert (table.remaining("can_I_bet"), table.remaining("is_light"), table.remaining("results")) == (2, None, None)


def test_the_window_s_calls_join_the_table_s_log(install):
    table = ScriptedTable()
    install(table)
    graph = Live_Graph.LiveGraph("Live Stats", "Didired", "assets/Rotaplay_logo.ico", 100)
    assert isinstance(graph, RecordingGraph)
    spins, balances = [0], [100]
    graph.update_graph("Didired", spins, balances, 0)
    Rotaplay.can_I_bet(C, T)
    spins.append(1)
    balances.append(98.4)
    graph.update_graph("Didired", spins, balances, 1.6)
    graph.keep_alive()
    graph.run()
    assert table.calls == [
        Call("LiveGraph", ("Live Stats", "Didired", "assets/Rotaplay_logo.ico", 100), {}),
        Call("LiveGraph.update_graph", ("Didired", [0], [100], 0), {}),
        Call("can_I_bet", (C, T), {}),
        Call("LiveGraph.update_graph", ("Didired", [0, 1], [100, 98.4], 1.6), {}),
        Call("LiveGraph.keep_alive", (), {}),
        Call("LiveGraph.run", (), {}),
    ]
    assert (graph.spins, graph.balances, graph.stake) == ([0, 1], [100, 98.4], 1.6)


def test_the_window_s_calls_can_be_scripted_too(install):
    def closed_by_force():
        raise RuntimeError("window closed by force")

    table = ScriptedTable(**{"LiveGraph.run": closed_by_force})
    install(table)
    graph = Live_Graph.LiveGraph("Live Stats", "Didired", "icon.ico", 100)
    with pytest.raises(RuntimeError, match="by force"):
        graph.run()
    assert table.names() == ["LiveGraph", "LiveGraph.run"]
