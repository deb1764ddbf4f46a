"""The host module: each service goes to the installed table, unchanged."""

import inspect
import subprocess
import sys

import pytest

from standin_host import host_services
import Rotaplay
from standin_host.scripted_table import Call, ScriptedTable


def test_a_simulated_table_is_installed_on_import():
    code = "import Rotaplay; from standin_host import simulated_table; print(type(Rotaplay.installed()) is simulated_table.SimulatedTable)"
    output = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert output.stdout.strip() == "True"


def test_install_returns_the_table_it_replaces(install):
    first, second = ScriptedTable(), ScriptedTable()
    install(first)
    assert install(second) is first
    assert Rotaplay.installed() is second


def test_using_puts_the_earlier_table_back_even_after_an_error(install):
    before = Rotaplay.installed()
    table = ScriptedTable()
    with pytest.raises(RuntimeError, match="boom"):
        with Rotaplay.using(table) as used:
            assert used is table and Rotaplay.installed() is table
            raise RuntimeError("boom")
    assert Rotaplay.installed() is before


def test_install_refuses_none(install):
    before = Rotaplay.installed()
    with pytest.raises(TypeError):
        install(None)
    assert Rotaplay.installed() is before


@pytest.mark.parametrize("name", host_services.SERVICES)
def test_each_service_hands_its_arguments_on_in_order_and_returns_the_answer(install, name):
    args = tuple(f"{name}:{parameter}" for parameter in host_services.SERVICES[name])
    kwargs = {parameter: f"{name}:{parameter}" for parameter in host_services.KEYWORD_ONLY.get(name, ())}
    answer = object()
    table = ScriptedTable(**{name: lambda *a, **k: answer})
    install(table)
    assert getattr(Rotaplay, name)(*args, **kwargs) is answer
    assert table.calls == [Call(name, args, kwargs)]


@pytest.mark.parametrize("name", host_services.SERVICES)
def test_each_service_takes_its_arguments_by_position_only(name):
    assert inspect.signature(getattr(Rotaplay, name)) == host_services.signature(name)


def test_a_service_by_keyword_is_refused(install):
    table = ScriptedTable()
    install(table)
    with pytest.raises(TypeError):
        Rotaplay.can_I_bet(casino="c", table="t")
    with pytest.raises(TypeError):
        Rotaplay.send_email(*range(11), "support@example.org")  # the sender only by keyword
    assert table.calls == []


def test_services_go_to_the_table_installed_at_the_time_of_the_call(install):
    first, second = ScriptedTable(max_bets=[100]), ScriptedTable(max_bets=[200])
    install(first)
    assert Rotaplay.max_bets("c", "t") == [100]
    install(second)
    assert Rotaplay.max_bets("c", "t") == [200]
    assert (first.names(), second.names()) == (["max_bets"], ["max_bets"])


def test_the_simulated_table_serves_every_service(make_table):
    table = make_table()
    for name in host_services.SERVICES:
        assert inspect.signature(getattr(table, name)).parameters.keys() == \
            host_services.signature(name).parameters.keys()
