"""read_data_from_file and process_data written plainly in Python: the oracle
that the extension module must match call for call and error for error.
Tests replace this module's `os`, `json` and `open` exactly as they replace
Didired's."""

import json
import os


def read_data_from_file(file_path):
    size = os.path.getsize(file_path)
    if size == 0:
        return None
    with open(file_path, "r") as file:
        return json.load(file)


def process_data(data):
    your_option = data.get("option_menu_zeruviv_your_option")
    your_scan = data.get("option_menu_zeruviv_your_scan")
    return your_option, your_scan
