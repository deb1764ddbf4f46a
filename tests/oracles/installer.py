"""The page installer written plainly in Python: the oracle for the three
line-editing operations and for what an install run makes of a host page."""


def _block(rows):
    """A block from (leading spaces, text, trailing spaces) rows: a line break,
    then each row followed by a line break."""
    return "\n" + "".join(" " * lead + text + " " * trail + "\n" for lead, text, trail in rows)


CODE1 = _block([(44, '<option value="Didired">Didired</option>', 0)])

CODE2 = _block([
    (36, '<div id="didired_container" class="hidden">', 0),
    (40, '<select id="option_menu_zeruviv_your_option" name="option_menu_zeruviv_your_option" >', 0),
    (44, '<option value="" disabled selected>Select a betting progression option:</option>', 0),
    (44, '<option value="Martingale">Super Martingale</option>', 0),
    (44, '<option value="Fibonacci">Fibonacci</option>', 0),
    (40, "</select>", 0),
    (36, "</div>", 2),
    (0, "", 0),
    (36, '<div id ="didired_wait_options" class="input-row hidden">', 0),
    (40, '<div id="didired_wait_container">', 0),
    (44, '<input type="number" id="option_menu_zeruviv_your_scan" name="option_menu_zeruviv_your_scan" '
         'placeholder="Wait for n losses" min="0">', 0),
    (40, "</div>", 1),
])

CODE3 = _block([(0, "toggleDidiredOptions();", 0)])

CODE4 = _block([
    (0, "function toggleDidiredOptions() {", 0),
    (4, "const strategyDropdown = document.getElementById('option_menu_strategy');", 0),
    (4, "const DidiredOptions = document.getElementById('didired_container');", 0),
    (4, "const DidiredWaitContainer = document.getElementById('didired_wait_options');", 0),
    (4, "const DidiredWaitInput = document.getElementById('option_menu_zeruviv_your_scan');", 1),
    (0, "", 0),
    (4, "// MAIN STRATEGY CHANGE", 0),
    (4, "strategyDropdown.addEventListener('change', function () {", 0),
    (8, 'const isDidired = this.value === "Didired";', 0),
    (8, "DidiredOptions.classList.toggle('hidden', !isDidired);", 0),
    (8, "DidiredWaitContainer.classList.toggle('hidden', !isDidired);", 0),
    (8, "if (!isDidired) {", 0),
    (12, "// Reset state", 0),
    (12, "DidiredOptions.querySelector('select').selectedIndex = 0;", 0),
    (12, "DidiredWaitContainer.classList.add('hidden');", 0),
    (12, "DidiredWaitInput.value = '';", 4),
])

TESSALINE_ANCHOR = '<option value="Tessaline">Tessaline</option> '
LUMORA_ANCHOR = " " * 40 + ('<input type="number" id="lumoraPick_center_input" name="lumoraPick_center" '
                            'placeholder="Your lucky number" min="1" max="36">')
QUADRIX_CALL_ANCHOR = "toggleQuadrixOptions();"
LUMORA_CLEAR_ANCHOR = 'lumoraInput.value = "";'

# How many following lines each operation copies ahead of the block; None:
# the anchor line loses its line end instead.
COPIES = {"add_code_after_line": None, "add_code_after_two_lines": 1, "add_code_after_three_lines": 3}


def edit(operation, lines, code_to_add, target_line):
    """The lines to write back, or None when no line holds the anchor."""
    copies = COPIES[operation]
    new_lines = []
    found = False
    for i, line in enumerate(lines):
        new_lines.append(line)
        if target_line in line and not found:
            if copies is None:
                if line.endswith("\n"):
                    new_lines[-1] = line.rstrip("\n")
            else:
                # Up to `copies` lines: the ones there are (the choice made for
                # add_code_after_three_lines with one or two lines after it).
                new_lines.extend(lines[i + 1:i + 1 + copies])
            new_lines.append(code_to_add)
            found = True
    return new_lines if found else None


# The install run's edits: (operation, file, anchor, block).
EDITS = [
    ("add_code_after_line", "index.html", TESSALINE_ANCHOR, CODE1),
    ("add_code_after_two_lines", "index.html", LUMORA_ANCHOR, CODE2),
    ("add_code_after_line", "scripts.js", QUADRIX_CALL_ANCHOR, CODE3),
    ("add_code_after_three_lines", "scripts.js", LUMORA_CLEAR_ANCHOR, CODE4),
]


def install(files):
    """What an install run makes of `files` ({name: text}), with the edit of a
    block that already stands in its file left out."""
    files = dict(files)
    for operation, name, anchor, block in EDITS:
        if name not in files or block in files[name]:
            continue
        new_lines = edit(operation, files[name].splitlines(keepends=True), block, anchor)
        if new_lines is not None:
            files[name] = "".join(new_lines)
    return files
