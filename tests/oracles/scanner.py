"""scan_n_numbers written plainly in Python: the oracle that the extension
module must match call for call. Tests replace this module's `time` and
`Rotaplay` exactly as they replace Didired's. The game's numbers are the
statement's own, restated on purpose."""

import time

import Rotaplay
import didired_odds

EXCLUDED_SITE = didired_odds.EXCLUDED_SITE_KEY  # the build's setting
UNDO_FAILED = "The probe chip on black may still be on the table: taking it back failed with "


def scan_n_numbers(casino, table, currency, balance, initial_balance, version, scan_times, just_start):
    categories = [3, 7, 19, 30, 34, 36] + [10, 11, 12, 13, 14, 15] + [22, 23, 24, 25, 26, 27]
    numbers = []
    Rotaplay.save_last_results(casino, table)
    while True:
        Rotaplay.can_I_bet(casino, table)
        difference = Rotaplay.is_there_a_difference(casino, table)
        if casino == EXCLUDED_SITE and difference:
            Rotaplay.save_last_results(casino, table)
        if just_start == True and casino != EXCLUDED_SITE:
            for i in range(1, scan_times + 1):
                result = Rotaplay.result_check(casino, table, i)
                if result in categories:
                    break
                numbers.insert(0, result)
            just_start = False
        elif just_start == True and casino == EXCLUDED_SITE:
            result = Rotaplay.result_check(casino, table, 1)
            if result in categories:
                numbers = []
            else:
                numbers.insert(0, result)
            just_start = False
        elif casino == EXCLUDED_SITE and difference:
            result = Rotaplay.result_check(casino, table, 1)
            if result in categories:
                numbers = []
            else:
                numbers.insert(0, result)
        elif casino != EXCLUDED_SITE:
            result = Rotaplay.result_check(casino, table, 1)
            if result in categories:
                numbers = []
            else:
                numbers.insert(0, result)
        if len(numbers) == scan_times:
            return None
        if casino != EXCLUDED_SITE:
            base_units_available = Rotaplay.get_base_units(casino, table, currency)
            base_unit = min(base_units_available)
            Rotaplay.click_at_base_unit(casino, table, currency, base_unit, balance, initial_balance, version)
            Rotaplay.click_on_black(casino, table)
            try:
                time.sleep(0.1)
            except BaseException as pause_error:
                try:
                    Rotaplay.click_at_undo(casino, table, balance, initial_balance)
                except BaseException as undo_error:
                    pause_error.add_note(UNDO_FAILED + repr(undo_error))
                raise
            Rotaplay.click_at_undo(casino, table, balance, initial_balance)
        Rotaplay.bet_time_closed(casino, table)
