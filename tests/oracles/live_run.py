"""The live run written plainly in Python: the oracle whose host calls,
pauses, values and types the extension module's Didired_Strategy must
reproduce exactly.

Its names are looked up in this module's namespace, like the extension's in
Didired's: a test binds the same stand-ins (Rotaplay, time, datetime, os,
tk, messagebox, Live_Graph and the three operations) in both. The game's
numbers are the statement's own, restated on purpose.
"""

import os
import time
import tkinter as tk
from datetime import datetime
from tkinter import messagebox

import Live_Graph
import Rotaplay
import didired_odds
from Didired import process_data, read_data_from_file, scan_n_numbers

# The build's settings, for which the statement's names stand.
EXCLUDED_SITE_KEY = didired_odds.EXCLUDED_SITE_KEY
EXCLUDED_SITE_NAME = didired_odds.EXCLUDED_SITE_NAME
SENDER_ADDRESS = didired_odds.SENDER_ADDRESS


def _equals_any(result, numbers):
    for n in numbers:
        if result == n:
            return True
    return False


def Didired_Strategy(casino, table, currency, base_unit, initial_balance, goal, max_loss, number, to_addr, version,
                     liveStats):
    if casino == EXCLUDED_SITE_KEY:
        root = tk.Tk()
        root.withdraw()
        root.attributes("-topmost", True)
        messagebox.showerror("Didired", "This strategy doesn't work on " + EXCLUDED_SITE_NAME + " yet. ", parent=root)
        time.sleep(1)
        root.destroy()
        os._exit(0)
        return None

    if number == 0:
        user_data_folder = os.path.join(os.getenv("APPDATA"), "Quillmoor_Roulette")
        os.makedirs(user_data_folder, exist_ok=True)
        file_path = os.path.join(user_data_folder, "form_data.txt")
        data = read_data_from_file(file_path)
        open(file_path, "w").close()
        while data == None:  # noqa: E711 (the comparison, not identity)
            data = read_data_from_file(file_path)
        option = process_data(data)[0]
        scan_times = process_data(data)[1]
        if scan_times == False or scan_times == " " or scan_times == "" or scan_times == None:  # noqa: E711,E712
            scan_times = 0
        else:
            scan_times = int(scan_times)
        number = [option, scan_times]
    option = number[0]
    scan_times = number[1]

    # The progression is settled once: any other value is refused.
    if option == "Martingale":
        martingale = True
    elif option == "Fibonacci":
        martingale = False
    else:
        raise ValueError(f"unknown progression {option!r}: Didired_Strategy plays \"Martingale\" or \"Fibonacci\"")
    bet_amount = round(16 * base_unit, 2)
    if not bet_amount > 0:
        raise ValueError(f"base_unit {base_unit!r} gives a first stake of {bet_amount!r} (16 base units rounded to "
                         "2 decimals), which is not above 0: no spin could change the balance")

    start = time.time()
    balance = round(initial_balance, 2)
    last_balance = balance
    spins = []
    balances = []
    spin = 1
    counter = 0
    just_start = 1
    fibo = [1, 1]
    for k in range(2, 70):
        fibo.append(fibo[k - 1] + fibo[k - 2])

    mute_called = False
    message_told = False
    while Rotaplay.is_light(casino, table):
        if not mute_called:
            Rotaplay.mute(casino, table)
            mute_called = True
        if not message_told:
            Rotaplay.speak_message()
            time.sleep(7)
            Rotaplay.speak_message()
            message_told = True

    live_stats = bool(liveStats)
    if live_stats:
        live_graph = Live_Graph.LiveGraph("Live Stats", "Didired", "assets/Rotaplay_logo.ico", initial_balance)
        live_graph.update_graph("Didired", [0], [initial_balance], 0)
        live_graph.keep_alive()

    def walk(unit_counts_dict, positions, click):
        for base_unit_1, count in unit_counts_dict.items():
            Rotaplay.click_at_base_unit(casino, table, currency, base_unit_1, balance, initial_balance, version)
            for position in positions:
                for i in range(count):
                    click(casino, table, position)
                    time.sleep(0.01)

    def full_placement():
        unit_counts_dict = Rotaplay.find_best_combination(casino, table, currency, round(bet_amount * 5 / 16, 2),
                                                          version)
        walk(unit_counts_dict, [4], Rotaplay.click_on_six)
        walk(unit_counts_dict, [8], Rotaplay.click_on_six)
        unit_counts_dict = Rotaplay.find_best_combination(casino, table, currency, round(bet_amount / 16, 2), version)
        walk(unit_counts_dict, [3, 7, 19, 30, 34, 36], Rotaplay.click_on_number)

    while (balance < initial_balance + goal and balance - bet_amount >= initial_balance - max_loss
           and round(bet_amount / 16, 2) <= Rotaplay.max_bets(casino, table)[0]):
        if Rotaplay.can_I_bet(casino, table):
            spins.append(spin - 1)
            balances.append(balance)
            if just_start != 1 and live_stats:
                live_graph.update_graph("Didired", spins, balances, round(bet_amount, 2))
                live_graph.keep_alive()
            if scan_times > 0:
                scan_n_numbers(casino, table, currency, balance, initial_balance, version, scan_times, just_start)
            if counter == 0 or not martingale:
                full_placement()
            else:
                Rotaplay.click_at_repeat(casino, table, initial_balance, version)
                time.sleep(0.5)
                Rotaplay.click_at_double(casino, table, initial_balance, version)
                time.sleep(0.5)
                unit_counts_dict = Rotaplay.find_best_combination(casino, table, currency, round(base_unit, 2),
                                                                  version)
                walk(unit_counts_dict, [4], Rotaplay.click_on_six)
                walk(unit_counts_dict, [8], Rotaplay.click_on_six)
            # Only a bet that was placed is debited and settled.
            balance = round(balance - bet_amount, 2)
            if Rotaplay.bet_time_closed(casino, table) and Rotaplay.can_I_bet(casino, table):
                spin = spin + 1
                result = Rotaplay.result_check(casino, table, 1)
                hit = True
                if _equals_any(result, [3, 7, 19, 30, 34, 36]):
                    if martingale:
                        balance = round(balance + 36 * 2 ** counter * base_unit, 2)
                        counter = 0
                        bet_amount = round(16 * base_unit, 2)
                        hit = False
                    else:
                        balance = round(balance + 36 * (bet_amount / 16), 2)
                elif _equals_any(result, [10, 11, 12, 13, 14, 15, 22, 23, 24, 25, 26, 27]):
                    if martingale:
                        bet_on_one_six = 0.5 * round(bet_amount - 6 * 2 ** counter * base_unit, 2)
                        balance = round(balance + 6 * bet_on_one_six, 2)
                        counter = 0
                        bet_amount = round(16 * base_unit, 2)
                        hit = False
                    else:
                        balance = round(balance + 6 * (5 * bet_amount / 16), 2)
                else:
                    hit = False
                    counter = counter + 1
                    if martingale:
                        bet_amount = round(2 * bet_amount + 2 * base_unit, 2)
                    else:
                        bet_amount = round(fibo[counter] * (16 * base_unit), 2)
                if hit:  # the end of a Fibonacci cycle
                    if balance >= round(last_balance, 2):
                        last_balance = round(balance, 2)
                        counter = 0
                        bet_amount = round(16 * base_unit, 2)
                    else:
                        # The first step has no step before it: hold there.
                        counter = max(counter - 1, 0)
                        bet_amount = round(fibo[counter] * (16 * base_unit), 2)
        just_start = 0
        time.sleep(1)

    spins.append(spin - 1)
    balances.append(balance)
    if live_stats:
        live_graph.update_graph("Didired", spins, balances, 0)
        live_graph.keep_alive()
    if balance >= initial_balance + goal:
        result = "Won"
    elif balance < initial_balance - max_loss + round(bet_amount, 2) and balance != initial_balance:
        result = "Lost"
    elif round(bet_amount / 16, 2) > Rotaplay.max_bets(casino, table)[0]:
        result = "Table Limit"
    else:
        result = "Tied"
    end = time.time()
    total_time = Rotaplay.format_time(int(end - start))
    current_date = datetime.now().date()
    formatted_date = current_date.strftime("%d/%m/%Y")
    Rotaplay.save_balance(spins)
    Rotaplay.save_balance(balances)
    Rotaplay.save_data([formatted_date, casino, "Didired", base_unit, initial_balance, goal, balance, result,
                        total_time])
    Rotaplay.send_email(casino, table, to_addr, result, currency, base_unit, initial_balance, balance, goal,
                        total_time, "Didired", from_addr=SENDER_ADDRESS)
    if live_stats:
        live_graph.run()
    return None
