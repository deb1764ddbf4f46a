import Rotaplay
import time
from datetime import datetime
import os
import tkinter as tk
from tkinter import messagebox
import json
import Live_Graph
import random

# Didired's operations as the plain Python they implement, one statement per
# line, at the lines that the module's traceback entries name (file
# "Didired"). The module is C++; this file is the source of its line table
# (cmake/line_table.py) and the tests' oracle, which tests/statement_modules.py
# runs as the module. A trailing "@group.name" comment names a line the C++
# sets; the start lines of the operations and of the bound imports are taken
# from the def and import statements themselves. A line's number is part of the
# module's interface: change the statements around it, never its place.
#
# EXCLUDED_SITE, EXCLUDED_SITE_NAME and SENDER_ADDRESS stand for the build
# settings of game/settings.hpp. A mend (where the module goes beyond the
# plain statement) is written out, with a comment that says why.

def read_data_from_file(file_path):
    size = os.path.getsize(file_path)  # @form_data.size
    if size == 0:  # @form_data.empty
        return None
    with open(file_path, "r") as file:  # @form_data.open
        return json.load(file)  # @form_data.load


def process_data(data):
    your_option = data.get("option_menu_zeruviv_your_option")  # @form_data.option
    your_scan = data.get("option_menu_zeruviv_your_scan")  # @form_data.scan
    return your_option, your_scan  # @form_data.answer


def scan_n_numbers(casino, table, currency, balance, initial_balance, version, scan_times, just_start):
    categories = [3, 7, 19, 30, 34, 36] + [10, 11, 12, 13, 14, 15] + [22, 23, 24, 25, 26, 27]  # @scanner.categories
    numbers = []  # @scanner.numbers
    Rotaplay.save_last_results(casino, table)  # @scanner.reference
    while True:  # @scanner.pass
        Rotaplay.can_I_bet(casino, table)  # @scanner.can_bet
        difference = Rotaplay.is_there_a_difference(casino, table)  # @scanner.difference
        if casino == EXCLUDED_SITE and difference:  # @scanner.new_reference
            Rotaplay.save_last_results(casino, table)  # @scanner.save_reference
        if just_start == True and casino != EXCLUDED_SITE:  # @scanner.look_back
            for i in range(1, scan_times + 1):  # @scanner.look_back_walk
                result = Rotaplay.result_check(casino, table, i)  # @scanner.look_back_result
                if result in categories:  # @scanner.look_back_covered
                    break
                numbers.insert(0, result)  # @scanner.look_back_miss
            just_start = False  # @scanner.look_back_done
        elif just_start == True and casino == EXCLUDED_SITE:  # @scanner.first_excluded
            result = Rotaplay.result_check(casino, table, 1)  # @scanner.first_excluded_result
            if result in categories:  # @scanner.first_excluded_covered
                numbers = []
            else:
                numbers.insert(0, result)  # @scanner.first_excluded_miss
            just_start = False
        elif casino == EXCLUDED_SITE and difference:  # @scanner.new_result
            result = Rotaplay.result_check(casino, table, 1)  # @scanner.new_result_result
            if result in categories:  # @scanner.new_result_covered
                numbers = []
            else:
                numbers.insert(0, result)  # @scanner.new_result_miss
        elif casino != EXCLUDED_SITE:  # @scanner.later
            result = Rotaplay.result_check(casino, table, 1)  # @scanner.later_result
            if result in categories:  # @scanner.later_covered
                numbers = []
            else:
                numbers.insert(0, result)  # @scanner.later_miss
        if len(numbers) == scan_times:  # @scanner.streak
            return None
        if casino != EXCLUDED_SITE:  # @scanner.probe
            base_units_available = Rotaplay.get_base_units(casino, table, currency)  # @scanner.chips
            base_unit = min(base_units_available)  # @scanner.smallest
            Rotaplay.click_at_base_unit(casino, table, currency, base_unit, balance, initial_balance, version)  # @scanner.select
            Rotaplay.click_on_black(casino, table)  # @scanner.black
            try:  # mend: the probe chip never stays on black, even when the pause fails
                time.sleep(0.1)  # @scanner.pause
            except BaseException as pause_error:
                try:
                    Rotaplay.click_at_undo(casino, table, balance, initial_balance)  # @scanner.undo_after_failure
                except BaseException as undo_error:
                    pause_error.add_note(UNDO_FAILED + repr(undo_error))  # a note that cannot be made is left out
                raise
            Rotaplay.click_at_undo(casino, table, balance, initial_balance)  # @scanner.undo
        Rotaplay.bet_time_closed(casino, table)  # @scanner.closed


# The note on a pause's error when the probe chip could not be taken back.
UNDO_FAILED = "The probe chip on black may still be on the table: taking it back failed with "  # @scanner.undo_failed





def Didired_Strategy(casino, table, currency, base_unit, initial_balance, goal, max_loss, number, to_addr, version, liveStats):
    if casino == EXCLUDED_SITE:  # @run.site_test
        root = tk.Tk()  # @run.make_root
        root.withdraw()  # @run.hide_root
        root.attributes("-topmost", True)  # @run.topmost
        messagebox.showerror("Didired", "This strategy doesn't work on " + EXCLUDED_SITE_NAME + " yet. ", parent=root)  # @run.error_box
        time.sleep(1)  # @run.refusal_pause
        root.destroy()  # @run.destroy_root
        os._exit(0)  # @run.end_process
        return None  # mend: only a stand-in of os._exit comes back, and the run is over all the same
    if number == 0:  # @run.number_zero_test
        user_data_folder = os.path.join(os.getenv("APPDATA"), "Quillmoor_Roulette")  # @run.data_folder
        os.makedirs(user_data_folder, exist_ok=True)  # @run.make_folder
        file_path = os.path.join(user_data_folder, "form_data.txt")  # @run.file_path
        data = read_data_from_file(file_path)  # @run.first_read
        open(file_path, "w").close()  # @run.empty_file
        while data == None:  # @run.wait_test
            data = read_data_from_file(file_path)  # @run.read_again
        option = process_data(data)[0]  # @run.option_from_data
        scan_times = process_data(data)[1]  # @run.scan_from_data
        if scan_times == False or scan_times == " " or scan_times == "" or scan_times == None:  # @run.scan_test
            scan_times = 0
        else:
            scan_times = int(scan_times)  # @run.scan_int
        number = [option, scan_times]  # @run.number_list
    option = number[0]  # @run.option
    scan_times = number[1]  # @run.scan_times
    if not option == "Martingale":  # @run.martingale_test
        if not option == "Fibonacci":  # @run.fibonacci_test
            # Mend: any other progression would be a run that debits bets it never places.
            raise ValueError(f"unknown progression {option!r}: Didired_Strategy plays \"Martingale\" or \"Fibonacci\"")  # @run.unknown_progression
    bet_amount = round(16 * base_unit, 2)  # @run.first_stake
    if not bet_amount > 0:  # @run.stake_test (mend: a stake of nothing would play zero bets for ever)
        raise ValueError(f"base_unit {base_unit!r} gives a first stake of {bet_amount!r} (16 base units rounded to 2 decimals), which is not above 0: no spin could change the balance")  # @run.no_stake

    start = time.time()  # @run.start
    balance = round(initial_balance, 2)  # @run.balance
    last_balance = balance
    spins = []  # @run.spins
    balances = []  # @run.balances
    spin = 1
    counter = 0
    just_start = 1
    fibo = [1, 1]  # @run.fibo
    for k in range(2, 70):
        fibo.append(fibo[k - 1] + fibo[k - 2])
    mute_called = False
    message_told = False
    while Rotaplay.is_light(casino, table):  # @run.light_test
        if not mute_called:
            Rotaplay.mute(casino, table)  # @run.mute
            mute_called = True
        if not message_told:
            Rotaplay.speak_message()  # @run.speak
            time.sleep(7)  # @run.speak_pause
            Rotaplay.speak_message()  # @run.speak_again
            message_told = True

    if live_stats := bool(liveStats):  # @run.live_stats (mend: its truth is taken once, here, for the whole run)
        live_graph = Live_Graph.LiveGraph("Live Stats", "Didired", "assets/Rotaplay_logo.ico", initial_balance)  # @run.open_window
        live_graph.update_graph("Didired", [0], [initial_balance], 0)  # @run.first_point
        live_graph.keep_alive()  # @run.first_keep_alive

    while balance < initial_balance + goal and balance - bet_amount >= initial_balance - max_loss and round(bet_amount / 16, 2) <= Rotaplay.max_bets(casino, table)[0]:  # @run.loop_test
        if Rotaplay.can_I_bet(casino, table):  # @run.can_bet
            spins.append(spin - 1)  # @run.spin_point
            balances.append(balance)  # @run.balance_point
            if just_start != 1 and live_stats:  # @run.redraw_test
                live_graph.update_graph("Didired", spins, balances, round(bet_amount, 2))  # @run.redraw
                live_graph.keep_alive()  # @run.redraw_keep_alive
            if scan_times > 0:  # @run.scan_test_pass
                scan_n_numbers(casino, table, currency, balance, initial_balance, version, scan_times, just_start)  # @run.scan
            if counter == 0:
                unit_counts_dict = Rotaplay.find_best_combination(casino, table, currency, round(bet_amount * 5 / 16, 2), version)  # @first_placement.breakdown
                for base_unit_1, count in unit_counts_dict.items():  # @first_placement.walk
                    Rotaplay.click_at_base_unit(casino, table, currency, base_unit_1, balance, initial_balance, version)  # @first_placement.select
                    for i in range(count):  # @first_placement.count
                        Rotaplay.click_on_six(casino, table, 4)  # @first_placement.click
                        time.sleep(0.01)  # @first_placement.pause
                for base_unit_1, count in unit_counts_dict.items():  # @first_placement.walk_again
                    Rotaplay.click_at_base_unit(casino, table, currency, base_unit_1, balance, initial_balance, version)  # @first_placement.select_again
                    for i in range(count):  # @first_placement.count_again
                        Rotaplay.click_on_six(casino, table, 8)  # @first_placement.click_again
                        time.sleep(0.01)  # @first_placement.pause_again
                unit_counts_dict = Rotaplay.find_best_combination(casino, table, currency, round(bet_amount / 16, 2), version)  # @first_placement.numbers_breakdown
                for base_unit_1, count in unit_counts_dict.items():  # @first_placement.numbers_walk
                    Rotaplay.click_at_base_unit(casino, table, currency, base_unit_1, balance, initial_balance, version)  # @first_placement.numbers_select
                    for number in [3, 7, 19, 30, 34, 36]:  # @first_placement.number
                        for i in range(count):  # @first_placement.numbers_count
                            Rotaplay.click_on_number(casino, table, number)  # @first_placement.numbers_click
                            time.sleep(0.01)  # @first_placement.numbers_pause
            elif option == "Martingale":  # @run.martingale_placement
                Rotaplay.click_at_repeat(casino, table, initial_balance, version)  # @run.repeat
                time.sleep(0.5)  # @run.repeat_pause
                Rotaplay.click_at_double(casino, table, initial_balance, version)  # @run.double_bet
                time.sleep(0.5)  # @run.double_pause
                unit_counts_dict = Rotaplay.find_best_combination(casino, table, currency, round(base_unit, 2), version)  # @run.unit_breakdown
                for base_unit_1, count in unit_counts_dict.items():  # @run.unit_walk
                    Rotaplay.click_at_base_unit(casino, table, currency, base_unit_1, balance, initial_balance, version)  # @run.unit_select
                    for i in range(count):  # @run.unit_count
                        Rotaplay.click_on_six(casino, table, 4)  # @run.unit_click
                        time.sleep(0.01)  # @run.unit_pause
                for base_unit_1, count in unit_counts_dict.items():  # @run.unit_walk_again
                    Rotaplay.click_at_base_unit(casino, table, currency, base_unit_1, balance, initial_balance, version)  # @run.unit_select_again
                    for i in range(count):  # @run.unit_count_again
                        Rotaplay.click_on_six(casino, table, 8)  # @run.unit_click_again
                        time.sleep(0.01)  # @run.unit_pause_again
            elif option == "Fibonacci":  # @run.fibonacci_placement
                unit_counts_dict = Rotaplay.find_best_combination(casino, table, currency, round(bet_amount * 5 / 16, 2), version)  # @fibonacci_placement.breakdown
                for base_unit_1, count in unit_counts_dict.items():  # @fibonacci_placement.walk
                    Rotaplay.click_at_base_unit(casino, table, currency, base_unit_1, balance, initial_balance, version)  # @fibonacci_placement.select
                    for i in range(count):  # @fibonacci_placement.count
                        Rotaplay.click_on_six(casino, table, 4)  # @fibonacci_placement.click
                        time.sleep(0.01)  # @fibonacci_placement.pause
                for base_unit_1, count in unit_counts_dict.items():  # @fibonacci_placement.walk_again
                    Rotaplay.click_at_base_unit(casino, table, currency, base_unit_1, balance, initial_balance, version)  # @fibonacci_placement.select_again
                    for i in range(count):  # @fibonacci_placement.count_again
                        Rotaplay.click_on_six(casino, table, 8)  # @fibonacci_placement.click_again
                        time.sleep(0.01)  # @fibonacci_placement.pause_again
                unit_counts_dict = Rotaplay.find_best_combination(casino, table, currency, round(bet_amount / 16, 2), version)  # @fibonacci_placement.numbers_breakdown
                for base_unit_1, count in unit_counts_dict.items():  # @fibonacci_placement.numbers_walk
                    Rotaplay.click_at_base_unit(casino, table, currency, base_unit_1, balance, initial_balance, version)  # @fibonacci_placement.numbers_select
                    for number in [3, 7, 19, 30, 34, 36]:  # @fibonacci_placement.number
                        for i in range(count):  # @fibonacci_placement.numbers_count
                            Rotaplay.click_on_number(casino, table, number)  # @fibonacci_placement.numbers_click
                            time.sleep(0.01)  # @fibonacci_placement.numbers_pause
            balance = round(balance - bet_amount, 2)  # @run.debit
            if Rotaplay.bet_time_closed(casino, table) and Rotaplay.can_I_bet(casino, table):  # @run.closed
                spin = spin + 1  # @run.spin_settled
                result = Rotaplay.result_check(casino, table, 1)  # @run.result
                if result == 3 or result == 7 or result == 19 or result == 30 or result == 34 or result == 36:  # @run.number_test
                    if option == "Martingale":
                        balance = round(balance + 36 * 2 ** counter * base_unit, 2)  # @run.number_credit
                        counter = 0
                        bet_amount = round(16 * base_unit, 2)  # @run.number_stake
                    else:
                        balance = round(balance + 36 * (bet_amount / 16), 2)  # @number_cycle_end.credit
                        if balance >= round(last_balance, 2):  # @number_cycle_end.test
                            last_balance = round(balance, 2)  # @number_cycle_end.last_balance
                            counter = 0
                            bet_amount = round(16 * base_unit, 2)  # @number_cycle_end.restart_stake
                        else:
                            counter = max(counter - 1, 0)  # mend: held at 0, the first step, which has no step before it
                            bet_amount = round(fibo[counter] * (16 * base_unit), 2)  # @number_cycle_end.step_back_stake
                elif result == 10 or result == 11 or result == 12 or result == 13 or result == 14 or result == 15 or result == 22 or result == 23 or result == 24 or result == 25 or result == 26 or result == 27:  # @run.six_line_test
                    if option == "Martingale":
                        bet_on_one_six = 0.5 * round(bet_amount - 6 * 2 ** counter * base_unit, 2)  # @run.six_line_share
                        balance = round(balance + 6 * bet_on_one_six, 2)  # @run.six_line_credit
                        counter = 0
                        bet_amount = round(16 * base_unit, 2)  # @run.six_line_stake
                    else:
                        balance = round(balance + 6 * (5 * bet_amount / 16), 2)  # @six_line_cycle_end.credit
                        if balance >= round(last_balance, 2):  # @six_line_cycle_end.test
                            last_balance = round(balance, 2)  # @six_line_cycle_end.last_balance
                            counter = 0
                            bet_amount = round(16 * base_unit, 2)  # @six_line_cycle_end.restart_stake
                        else:
                            counter = max(counter - 1, 0)  # mend: held at 0, the first step, which has no step before it
                            bet_amount = round(fibo[counter] * (16 * base_unit), 2)  # @six_line_cycle_end.step_back_stake
                else:
                    counter = counter + 1
                    if option == "Martingale":
                        bet_amount = round(2 * bet_amount + 2 * base_unit, 2)  # @run.miss_stake
                    else:
                        bet_amount = round(fibo[counter] * (16 * base_unit), 2)  # @run.miss_fibonacci_stake
        just_start = 0
        time.sleep(1)  # @run.pass_pause

    spins.append(spin - 1)  # @run.last_spin_point
    balances.append(balance)  # @run.last_balance_point
    if live_stats:  # @run.last_redraw_test
        live_graph.update_graph("Didired", spins, balances, 0)  # @run.last_redraw
        live_graph.keep_alive()  # @run.last_keep_alive
    if balance >= initial_balance + goal:  # @run.won_test
        result = "Won"  # @outcome.won
    elif balance < initial_balance - max_loss + round(bet_amount, 2) and balance != initial_balance:  # @run.lost_test
        result = "Lost"  # @outcome.lost
    elif round(bet_amount / 16, 2) > Rotaplay.max_bets(casino, table)[0]:  # @run.table_limit_test
        result = "Table Limit"  # @outcome.table_limit
    else:
        result = "Tied"  # @outcome.tied
    end = time.time()  # @run.end
    total_time = Rotaplay.format_time(int(end - start))  # @run.total_time
    current_date = datetime.now().date()  # @run.current_date
    formatted_date = current_date.strftime("%d/%m/%Y")  # @run.formatted_date
    Rotaplay.save_balance(spins)  # @run.save_spins
    Rotaplay.save_balance(balances)  # @run.save_balances
    Rotaplay.save_data([formatted_date, casino, "Didired", base_unit, initial_balance, goal, balance, result, total_time])  # @run.save_data
    Rotaplay.send_email(casino, table, to_addr, result, currency, base_unit, initial_balance, balance, goal, total_time, "Didired", from_addr=SENDER_ADDRESS)  # @run.send_email
    if live_stats:  # @run.window_test
        live_graph.run()  # @run.window_run


# No operation has statements on the lines up to Didired_Simulator: they
# stay empty so that it starts at the line its tracebacks have always named.

























































































def Didired_Simulator(base_unit, initial_balance, goal, max_loss):  # @simulator.start
    balance = round(initial_balance, 2)  # @simulator.balance
    bet_amount = round(16 * base_unit, 2)  # @simulator.first_stake
    counter = 0
    first_spin = True
    while balance < initial_balance + goal and balance - bet_amount >= initial_balance - max_loss:  # @simulator.loop
        if first_spin and not bet_amount > 0: raise ValueError(f"base_unit {base_unit!r} gives a first stake of {bet_amount!r} (16 base units rounded to 2 decimals), which is not above 0: no spin could change the balance")  # @simulator.no_stake (mend: a stake of nothing would spin for ever; test and refusal are one step)
        first_spin = False
        balance = round(balance - bet_amount, 2)  # @simulator.debit
        result = random.randint(0, 36)  # @simulator.draw
        if result in [3, 7, 19, 30, 34, 36]:  # @simulator.number_test
            balance = round(balance + 36 * 2 ** counter * base_unit, 2)  # @simulator.number_credit
            counter = 0
            bet_amount = round(16 * base_unit, 2)  # @simulator.number_stake
        elif result in [10, 11, 12, 13, 14, 15, 22, 23, 24, 25, 26, 27]:  # @simulator.six_line_test
            bet_on_one_six = 0.5 * round(bet_amount - 6 * 2 ** counter * base_unit, 2)  # @simulator.six_line_share
            balance = round(balance + 6 * bet_on_one_six, 2)  # @simulator.six_line_credit
            counter = 0
            bet_amount = round(16 * base_unit, 2)  # @simulator.six_line_stake
        else:
            counter += 1
            bet_amount = round(2 * bet_amount + 2 * base_unit, 2)  # @simulator.miss_stake
    return "yes" if balance >= initial_balance + goal else "no"  # @simulator.answer













def Didired_Percentage(base_unit, initial_balance, goal, max_loss, username, already_checked):
    if not already_checked:  # @percentage.notice_test
        print("Please wait while calculating the probability ...")  # @percentage.notice
    result = 0
    repetition = 10000
    for i in range(repetition):
        if Didired_Simulator(base_unit, initial_balance, goal, max_loss) == "yes":  # @percentage.runs
            result += 1
    return round(result * 100 / repetition, 2)  # @percentage.answer















def Didired_Optimal_Base_Unit(casino, table, currency, initial_balance, goal, max_loss, username):
    print("Please wait while calculating the optimal base unit ...")  # @optimal.notice
    percentages = []
    base_units = Rotaplay.get_base_units(casino, table, currency)  # @optimal.chips
    for base_unit in base_units:  # @optimal.walk
        if base_unit <= goal and base_unit <= initial_balance and base_unit <= max_loss:  # @optimal.eligible
            percentages.append(Didired_Percentage(base_unit, initial_balance, goal, max_loss, username, True))  # @optimal.estimate
        else:
            percentages.append(0.0)  # @optimal.not_eligible
    max_percentage = max(percentages)  # @optimal.best
    index = percentages.index(max_percentage)  # @optimal.first_best
    return (base_units[index], max_percentage)  # @optimal.answer
