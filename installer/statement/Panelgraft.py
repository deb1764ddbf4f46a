import os
import sys

def add_code_after_line(file_path, code_to_add, target_line):
    try:
        with open(_regular_file(os.fspath(file_path)), "r") as file:  # @add_code_after_line.open_for_reading (mend: file_path must be a path, and not a FIFO or a device)
            lines = file.readlines()  # @add_code_after_line.read_lines

        new_lines = []
        found = False

        for i, line in enumerate(lines):  # @add_code_after_line.walk
            new_lines.append(line)
            if target_line in line and not found:  # @add_code_after_line.match
                new_lines[-1] = line.rstrip("\n")  # @add_code_after_line.insert_block
                new_lines.append(code_to_add)
                found = True


        if not found:
            print(f"Target line '{target_line}' not found in file. Code not added.")  # @add_code_after_line.report_not_found
            return
        # Mend: the new content goes to a file beside the page that replaces it only when complete.
        with open(file_path, "w") as file:  # @add_code_after_line.write_back
            file.writelines(new_lines)

    except Exception as e:
        print(f"An error occurred: {e}")  # @add_code_after_line.report_error






def add_code_after_two_lines(file_path, code_to_add, target_line):
    try:
        with open(_regular_file(os.fspath(file_path)), "r") as file:  # @add_code_after_two_lines.open_for_reading (mend: file_path must be a path, and not a FIFO or a device)
            lines = file.readlines()  # @add_code_after_two_lines.read_lines

        new_lines = []
        found = False

        for i, line in enumerate(lines):  # @add_code_after_two_lines.walk
            new_lines.append(line)
            if target_line in line and not found:  # @add_code_after_two_lines.match
                if i + 1 < len(lines):  # @add_code_after_two_lines.insert_block
                    new_lines.append(lines[i + 1])
                new_lines.append(code_to_add)
                found = True

        if not found:
            print(f"Target line '{target_line}' not found in file. Code not added.")  # @add_code_after_two_lines.report_not_found
            return
        # Mend: the new content goes to a file beside the page that replaces it only when complete.
        with open(file_path, "w") as file:  # @add_code_after_two_lines.write_back
            file.writelines(new_lines)

    except Exception as e:
        print(f"An error occurred: {e}")  # @add_code_after_two_lines.report_error







def add_code_after_three_lines(file_path, code_to_add, target_line):
    try:
        with open(_regular_file(os.fspath(file_path)), "r") as file:  # @add_code_after_three_lines.open_for_reading (mend: file_path must be a path, and not a FIFO or a device)
            lines = file.readlines()  # @add_code_after_three_lines.read_lines

        new_lines = []
        found = False

        for i, line in enumerate(lines):  # @add_code_after_three_lines.walk
            new_lines.append(line)
            if target_line in line and not found:  # @add_code_after_three_lines.match
                for k in range(i + 1, min(i + 4, len(lines))):  # @add_code_after_three_lines.insert_block
                    new_lines.append(lines[k])
                new_lines.append(code_to_add)
                found = True

        if not found:
            print(f"Target line '{target_line}' not found in file. Code not added.")  # @add_code_after_three_lines.report_not_found
            return
        # Mend: the new content goes to a file beside the page that replaces it only when complete.
        with open(file_path, "w") as file:  # @add_code_after_three_lines.write_back
            file.writelines(new_lines)

    except Exception as e:
        print(f"An error occurred: {e}")  # @add_code_after_three_lines.report_error

# Panelgraft's operations and install run as the plain Python they implement,
# one statement per line, at the lines that the module's traceback entries
# name (file "Panelgraft"). The module is C++; this file is the source of its
# line table (cmake/line_table.py) and the tests' oracle, which
# tests/statement_modules.py runs as the module. A trailing "@group.name"
# comment names a line the C++ sets; a line's number is part of the module's
# interface. A mend (where the module goes beyond the plain statement) is
# written out where it changes what the module does, with a comment on it.

code1 = "\n" '                                            <option value="Didired">Didired</option>\n'  # @install.code1


code2 = ("\n"  # @install.code2
    '                                    <div id="didired_container" class="hidden">\n'
    '                                        <select id="option_menu_zeruviv_your_option" name="option_menu_zeruviv_your_option" >\n'
    '                                            <option value="" disabled selected>Select a betting progression option:</option>\n'
    '                                            <option value="Martingale">Super Martingale</option>\n'
    '                                            <option value="Fibonacci">Fibonacci</option>\n'
    '                                        </select>\n'
    '                                    </div>  \n'
    '\n'
    '                                    <div id ="didired_wait_options" class="input-row hidden">\n'
    '                                        <div id="didired_wait_container">\n'
    '                                            <input type="number" id="option_menu_zeruviv_your_scan" name="option_menu_zeruviv_your_scan" placeholder="Wait for n losses" min="0">\n'
    '                                        </div> \n')



code3 = "\n" 'toggleDidiredOptions();\n'  # @install.code3


code4 = ("\n"  # @install.code4
    'function toggleDidiredOptions() {\n'
    "    const strategyDropdown = document.getElementById('option_menu_strategy');\n"
    "    const DidiredOptions = document.getElementById('didired_container');\n"
    "    const DidiredWaitContainer = document.getElementById('didired_wait_options');\n"
    "    const DidiredWaitInput = document.getElementById('option_menu_zeruviv_your_scan'); \n"
    '\n'
    '    // MAIN STRATEGY CHANGE\n'
    "    strategyDropdown.addEventListener('change', function () {\n"
    '        const isDidired = this.value === "Didired";\n'
    "        DidiredOptions.classList.toggle('hidden', !isDidired);\n"
    "        DidiredWaitContainer.classList.toggle('hidden', !isDidired);\n"
    '        if (!isDidired) {\n'
    '            // Reset state\n'
    "            DidiredOptions.querySelector('select').selectedIndex = 0;\n"  # mend: the select itself, not its container
    "            DidiredWaitContainer.classList.add('hidden');\n"
    "            DidiredWaitInput.value = '';    \n")



base_path = os.path.dirname(os.path.abspath(__file__))  # @install.base_path
if hasattr(sys, "_MEIPASS"):  # @install.packaged_test
    base_path = sys._MEIPASS  # @install.packaged_path

file_path_html = os.path.join(base_path, "index.html")  # @install.file_path_html
file_path_js = os.path.join(base_path, "scripts.js")  # @install.file_path_js


def _regular_file(path):
    # Mend: a path that stands for neither a regular file nor a folder (a
    # FIFO, a device) is refused before it is opened, as reading a FIFO would
    # wait for a writer; a folder, or a path that is not there, is left to
    # open(), whose own error names it. The interpreter's own os, whatever
    # the module's name os is bound to.
    import errno
    import os
    import stat
    try:
        mode = os.stat(path).st_mode
    except OSError:
        return path
    if not (stat.S_ISREG(mode) or stat.S_ISDIR(mode)):
        raise OSError(errno.EINVAL, "Not a regular file", path)
    return path


def _block_present(file_path, code_to_add):
    # Mend: an edit whose block already stands in its file is left out, so a
    # page kept from one start to the next holds one copy of each block. A
    # file that cannot be read holds none.
    try:
        with open(_regular_file(file_path), "r") as file:
            return code_to_add in file.read()
    except Exception:
        return False


if not _block_present(file_path_html, code1): add_code_after_line(file_path_html, code1, '<option value="Tessaline">Tessaline</option> ')  # @install.edit1
if not _block_present(file_path_html, code2): add_code_after_two_lines(file_path_html, code2, '                                        <input type="number" id="lumoraPick_center_input" name="lumoraPick_center" placeholder="Your lucky number" min="1" max="36">')  # @install.edit2
if not _block_present(file_path_js, code3): add_code_after_line(file_path_js, code3, "toggleQuadrixOptions();")  # @install.edit3
if not _block_present(file_path_js, code4): add_code_after_three_lines(file_path_js, code4, 'lumoraInput.value = "";')  # @install.edit4
