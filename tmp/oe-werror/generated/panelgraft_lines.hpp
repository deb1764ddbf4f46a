// The line table of installer/statement/Panelgraft.py: the lines that the module's traceback
// entries name. Written at build time by cmake/line_table.py; change the
// statement file, not this one.
#pragma once

#include <string_view>

namespace panelgraft::lines {
namespace start {
inline constexpr int add_code_after_line = 4;
inline constexpr int add_code_after_two_lines = 35;
inline constexpr int add_code_after_three_lines = 67;
}  // namespace start
namespace body {
inline constexpr int add_code_after_line = 5;
inline constexpr int add_code_after_two_lines = 36;
inline constexpr int add_code_after_three_lines = 68;
}  // namespace body
namespace bound {
inline constexpr int os = 1;
inline constexpr int sys = 2;
}  // namespace bound
namespace add_code_after_line {
inline constexpr int open_for_reading = 6;
inline constexpr int read_lines = 7;
inline constexpr int walk = 12;
inline constexpr int match = 14;
inline constexpr int insert_block = 15;
inline constexpr int report_not_found = 21;
inline constexpr int write_back = 24;
inline constexpr int report_error = 28;
}  // namespace add_code_after_line
namespace add_code_after_two_lines {
inline constexpr int open_for_reading = 37;
inline constexpr int read_lines = 38;
inline constexpr int walk = 43;
inline constexpr int match = 45;
inline constexpr int insert_block = 46;
inline constexpr int report_not_found = 52;
inline constexpr int write_back = 55;
inline constexpr int report_error = 59;
}  // namespace add_code_after_two_lines
namespace add_code_after_three_lines {
inline constexpr int open_for_reading = 69;
inline constexpr int read_lines = 70;
inline constexpr int walk = 75;
inline constexpr int match = 77;
inline constexpr int insert_block = 78;
inline constexpr int report_not_found = 84;
inline constexpr int write_back = 87;
inline constexpr int report_error = 91;
}  // namespace add_code_after_three_lines
namespace install {
inline constexpr int code1 = 101;
inline constexpr int code2 = 104;
inline constexpr int code3 = 120;
inline constexpr int code4 = 123;
inline constexpr int base_path = 143;
inline constexpr int packaged_test = 144;
inline constexpr int packaged_path = 145;
inline constexpr int file_path_html = 147;
inline constexpr int file_path_js = 148;
inline constexpr int edit1 = 150;
inline constexpr int edit2 = 151;
inline constexpr int edit3 = 152;
inline constexpr int edit4 = 153;
}  // namespace install
namespace groups {
inline constexpr struct { int open_for_reading = 6; int read_lines = 7; int walk = 12; int match = 14; int insert_block = 15; int report_not_found = 21; int write_back = 24; int report_error = 28; } add_code_after_line{};
inline constexpr struct { int open_for_reading = 37; int read_lines = 38; int walk = 43; int match = 45; int insert_block = 46; int report_not_found = 52; int write_back = 55; int report_error = 59; } add_code_after_two_lines{};
inline constexpr struct { int open_for_reading = 69; int read_lines = 70; int walk = 75; int match = 77; int insert_block = 78; int report_not_found = 84; int write_back = 87; int report_error = 91; } add_code_after_three_lines{};
inline constexpr struct { int code1 = 101; int code2 = 104; int code3 = 120; int code4 = 123; int base_path = 143; int packaged_test = 144; int packaged_path = 145; int file_path_html = 147; int file_path_js = 148; int edit1 = 150; int edit2 = 151; int edit3 = 152; int edit4 = 153; } install{};
}  // namespace groups
namespace texts {
namespace add_code_after_line {
inline constexpr std::string_view insert_block[] = {"\012"};
inline constexpr std::string_view report_not_found[] = {"Target line '", "' not found in file. Code not added."};
inline constexpr std::string_view report_error[] = {"An error occurred: "};
}  // namespace add_code_after_line
namespace add_code_after_two_lines {
inline constexpr std::string_view report_not_found[] = {"Target line '", "' not found in file. Code not added."};
inline constexpr std::string_view report_error[] = {"An error occurred: "};
}  // namespace add_code_after_two_lines
namespace add_code_after_three_lines {
inline constexpr std::string_view report_not_found[] = {"Target line '", "' not found in file. Code not added."};
inline constexpr std::string_view report_error[] = {"An error occurred: "};
}  // namespace add_code_after_three_lines
namespace install {
inline constexpr std::string_view code1[] = {"\012                                            <option value=\042Didired\042>Didired</option>\012"};
inline constexpr std::string_view code2[] = {"\012                                    <div id=\042didired_container\042 class=\042hidden\042>\012                                        <select id=\042option_menu_zeruviv_your_option\042 name=\042option_menu_zeruviv_your_option\042 >\012                                            <option value=\042\042 disabled selected>Select a betting progression option:</option>\012                                            <option value=\042Martingale\042>Super Martingale</option>\012                                            <option value=\042Fibonacci\042>Fibonacci</option>\012                                        </select>\012                                    </div>  \012\012                                    <div id =\042didired_wait_options\042 class=\042input-row hidden\042>\012                                        <div id=\042didired_wait_container\042>\012                                            <input type=\042number\042 id=\042option_menu_zeruviv_your_scan\042 name=\042option_menu_zeruviv_your_scan\042 placeholder=\042Wait for n losses\042 min=\0420\042>\012                                        </div> \012"};
inline constexpr std::string_view code3[] = {"\012toggleDidiredOptions();\012"};
inline constexpr std::string_view code4[] = {"\012function toggleDidiredOptions() {\012    const strategyDropdown = document.getElementById('option_menu_strategy');\012    const DidiredOptions = document.getElementById('didired_container');\012    const DidiredWaitContainer = document.getElementById('didired_wait_options');\012    const DidiredWaitInput = document.getElementById('option_menu_zeruviv_your_scan'); \012\012    // MAIN STRATEGY CHANGE\012    strategyDropdown.addEventListener('change', function () {\012        const isDidired = this.value === \042Didired\042;\012        DidiredOptions.classList.toggle('hidden', !isDidired);\012        DidiredWaitContainer.classList.toggle('hidden', !isDidired);\012        if (!isDidired) {\012            // Reset state\012            DidiredOptions.querySelector('select').selectedIndex = 0;\012            DidiredWaitContainer.classList.add('hidden');\012            DidiredWaitInput.value = '';    \012"};
inline constexpr std::string_view file_path_html[] = {"index.html"};
inline constexpr std::string_view file_path_js[] = {"scripts.js"};
inline constexpr std::string_view edit1[] = {"<option value=\042Tessaline\042>Tessaline</option> "};
inline constexpr std::string_view edit2[] = {"                                        <input type=\042number\042 id=\042lumoraPick_center_input\042 name=\042lumoraPick_center\042 placeholder=\042Your lucky number\042 min=\0421\042 max=\04236\042>"};
inline constexpr std::string_view edit3[] = {"toggleQuadrixOptions();"};
inline constexpr std::string_view edit4[] = {"lumoraInput.value = \042\042;"};
}  // namespace install
}  // namespace texts
}  // namespace panelgraft::lines
