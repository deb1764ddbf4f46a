// The line table of strategy/statement/Didired.py: the lines that the module's traceback
// entries name. Written at build time by cmake/line_table.py; change the
// statement file, not this one.
#pragma once

#include <string_view>

namespace didired::lines {
namespace start {
// Every constant here is inline as well as constexpr, so all the sources that include the header
// share one object for it. Being compile-time values, they can also serve as case labels, template
// arguments and array initialisers.
inline constexpr int read_data_from_file = 24;
inline constexpr int process_data = 32;
inline constexpr int scan_n_numbers = 38;
inline constexpr int Didired_Strategy = 99;
inline constexpr int Didired_Simulator = 383;
inline constexpr int Didired_Percentage = 419;
inline constexpr int Didired_Optimal_Base_Unit = 443;
}  // namespace start
namespace body {
// Each of the seven values is the matching one in start plus 1, for example 383 and 384 for
// Didired_Simulator. These are numbers, while the function body::Didired_Simulator in
// simulator_operation.cpp lives in didired itself. A using directive for lines inside didired
// would make the name body ambiguous, so spell the path out.
inline constexpr int read_data_from_file = 25;
inline constexpr int process_data = 33;
inline constexpr int scan_n_numbers = 39;
inline constexpr int Didired_Strategy = 100;
inline constexpr int Didired_Simulator = 384;
inline constexpr int Didired_Percentage = 420;
inline constexpr int Didired_Optimal_Base_Unit = 444;
}  // namespace body
namespace bound {
inline constexpr int Rotaplay = 1;
inline constexpr int time = 2;
inline constexpr int datetime = 3;
inline constexpr int os = 4;
inline constexpr int tk = 5;
inline constexpr int messagebox = 6;
inline constexpr int json = 7;
inline constexpr int Live_Graph = 8;
inline constexpr int random = 9;
}  // namespace bound
namespace form_data {
// One group serves two functions: 25 to 29 fall inside read_data_from_file, which starts at 24,
// and 33 to 35 inside process_data, which starts at 32. Choose the frame by the number's range,
// since the group's name does not tell the two apart.
inline constexpr int size = 25;
inline constexpr int empty = 26;
inline constexpr int open = 28;
inline constexpr int load = 29;
inline constexpr int option = 33;
inline constexpr int scan = 34;
inline constexpr int answer = 35;
}  // namespace form_data
namespace scanner {
// The first entry equals body::scan_n_numbers, 39, and the last, 89, still lies before
// Didired_Strategy at 99. Several names recur in run with other values, such as can_bet (43 here,
// 163 there) and closed (89 and 226), so the qualifier matters.
inline constexpr int categories = 39;
inline constexpr int numbers = 40;
inline constexpr int reference = 41;
inline constexpr int pass = 42;
inline constexpr int can_bet = 43;
inline constexpr int difference = 44;
inline constexpr int new_reference = 45;
inline constexpr int save_reference = 46;
// Numbers skip where a line has no name in the table: after look_back_covered at 50 comes
// look_back_miss at 52. Code must therefore use the names and not count up from a neighbour.
inline constexpr int look_back = 47;
inline constexpr int look_back_walk = 48;
inline constexpr int look_back_result = 49;
inline constexpr int look_back_covered = 50;
inline constexpr int look_back_miss = 52;
inline constexpr int look_back_done = 53;
// This block and the two after it, new_result and later, share one shape: the result is 1 line on,
// covered 2 and the miss 5, as in 54, 55, 56, 59. The look_back block differs, with a walk line of
// its own and its miss just 2 lines after covered, so an offset taken from one does not fit the
// other.
inline constexpr int first_excluded = 54;
inline constexpr int first_excluded_result = 55;
inline constexpr int first_excluded_covered = 56;
inline constexpr int first_excluded_miss = 59;
inline constexpr int new_result = 61;
inline constexpr int new_result_result = 62;
inline constexpr int new_result_covered = 63;
inline constexpr int new_result_miss = 66;
inline constexpr int later = 67;
inline constexpr int later_result = 68;
inline constexpr int later_covered = 69;
inline constexpr int later_miss = 72;
inline constexpr int streak = 73;
inline constexpr int probe = 75;
inline constexpr int chips = 76;
inline constexpr int smallest = 77;
inline constexpr int select = 78;
inline constexpr int black = 79;
inline constexpr int pause = 81;
inline constexpr int undo_after_failure = 84;
inline constexpr int undo = 88;
inline constexpr int closed = 89;
}  // namespace scanner
namespace run {
// The group runs from 100, the same value as body::Didired_Strategy, to 289, but not without
// breaks. The ranges 172 to 189, 207 to 224, 235 to 242 and 250 to 257 belong to the same function
// and are kept in four namespaces of their own further down.
inline constexpr int site_test = 100;
inline constexpr int make_root = 101;
inline constexpr int hide_root = 102;
inline constexpr int topmost = 103;
inline constexpr int error_box = 104;
inline constexpr int refusal_pause = 105;
inline constexpr int destroy_root = 106;
inline constexpr int end_process = 107;
inline constexpr int number_zero_test = 109;
inline constexpr int data_folder = 110;
inline constexpr int make_folder = 111;
inline constexpr int file_path = 112;
inline constexpr int first_read = 113;
inline constexpr int empty_file = 114;
inline constexpr int wait_test = 115;
inline constexpr int read_again = 116;
inline constexpr int option_from_data = 117;
inline constexpr int scan_from_data = 118;
inline constexpr int scan_test = 119;
inline constexpr int scan_int = 122;
inline constexpr int number_list = 123;
inline constexpr int option = 124;
inline constexpr int scan_times = 125;
inline constexpr int martingale_test = 126;
inline constexpr int fibonacci_test = 127;
inline constexpr int unknown_progression = 129;
inline constexpr int first_stake = 130;
inline constexpr int stake_test = 131;
inline constexpr int no_stake = 132;
// This is a line inside the function, not the line where the function starts: that one is
// start::Didired_Strategy, 99. In the simulator group the same name does mean the function's own
// start, 383.
inline constexpr int start = 134;
inline constexpr int balance = 135;
inline constexpr int spins = 137;
inline constexpr int balances = 138;
inline constexpr int fibo = 142;
inline constexpr int light_test = 147;
inline constexpr int mute = 149;
inline constexpr int speak = 152;
inline constexpr int speak_pause = 153;
inline constexpr int speak_again = 154;
inline constexpr int live_stats = 157;
inline constexpr int open_window = 158;
inline constexpr int first_point = 159;
inline constexpr int first_keep_alive = 160;
inline constexpr int loop_test = 162;
inline constexpr int can_bet = 163;
inline constexpr int spin_point = 164;
inline constexpr int balance_point = 165;
inline constexpr int redraw_test = 166;
inline constexpr int redraw = 167;
inline constexpr int redraw_keep_alive = 168;
inline constexpr int scan_test_pass = 169;
inline constexpr int scan = 170;
// The jump from 170 to 190 is filled by first_placement, whose entries cover 172 to 189.
inline constexpr int martingale_placement = 190;
inline constexpr int repeat = 191;
inline constexpr int repeat_pause = 192;
inline constexpr int double_bet = 193;
inline constexpr int double_pause = 194;
inline constexpr int unit_breakdown = 195;
inline constexpr int unit_walk = 196;
inline constexpr int unit_select = 197;
inline constexpr int unit_count = 198;
inline constexpr int unit_click = 199;
inline constexpr int unit_pause = 200;
// The five names ending in _again lie exactly 5 lines after their first counterparts: walk 196 and
// 201, pause 200 and 205. The breakdown at 195 has no second entry, so both walks come after the
// same one.
inline constexpr int unit_walk_again = 201;
inline constexpr int unit_select_again = 202;
inline constexpr int unit_count_again = 203;
inline constexpr int unit_click_again = 204;
inline constexpr int unit_pause_again = 205;
inline constexpr int fibonacci_placement = 206;
inline constexpr int debit = 225;
inline constexpr int closed = 226;
inline constexpr int spin_settled = 227;
inline constexpr int result = 228;
inline constexpr int number_test = 229;
inline constexpr int number_credit = 231;
// From here the numbers jump to 243, and number_cycle_end holds 235 to 242. In the same way
// six_line_cycle_end fills the jump from six_line_stake at 248 to miss_stake at 261.
inline constexpr int number_stake = 233;
inline constexpr int six_line_test = 243;
inline constexpr int six_line_share = 245;
inline constexpr int six_line_credit = 246;
inline constexpr int six_line_stake = 248;
inline constexpr int miss_stake = 261;
inline constexpr int miss_fibonacci_stake = 263;
inline constexpr int pass_pause = 265;
// The five last_ entries repeat the block that begins at spin_point, each 103 lines further on:
// 164 becomes 267 and 168 becomes 271. Code shared by both blocks has to be told which set to
// report, or a failure in the closing block would be placed inside the loop.
inline constexpr int last_spin_point = 267;
inline constexpr int last_balance_point = 268;
inline constexpr int last_redraw_test = 269;
inline constexpr int last_redraw = 270;
inline constexpr int last_keep_alive = 271;
inline constexpr int won_test = 272;
inline constexpr int lost_test = 274;
inline constexpr int table_limit_test = 276;
inline constexpr int end = 280;
inline constexpr int total_time = 281;
inline constexpr int current_date = 282;
inline constexpr int formatted_date = 283;
inline constexpr int save_spins = 284;
inline constexpr int save_balances = 285;
inline constexpr int save_data = 286;
inline constexpr int send_email = 287;
inline constexpr int window_test = 288;
inline constexpr int window_run = 289;
}  // namespace run
namespace first_placement {
// Walk to pause, 173 to 177, has a second copy 5 lines on. The numbers part begins 11 lines after
// the first part, but it has the extra line number at 186, so from count onwards the distance is
// 12: 175 becomes 187.
inline constexpr int breakdown = 172;
inline constexpr int walk = 173;
inline constexpr int select = 174;
inline constexpr int count = 175;
inline constexpr int click = 176;
inline constexpr int pause = 177;
inline constexpr int walk_again = 178;
inline constexpr int select_again = 179;
inline constexpr int count_again = 180;
inline constexpr int click_again = 181;
inline constexpr int pause_again = 182;
inline constexpr int numbers_breakdown = 183;
inline constexpr int numbers_walk = 184;
inline constexpr int numbers_select = 185;
inline constexpr int number = 186;
inline constexpr int numbers_count = 187;
inline constexpr int numbers_click = 188;
inline constexpr int numbers_pause = 189;
}  // namespace first_placement
namespace fibonacci_placement {
// Each entry is its namesake in first_placement plus 35, from 172 and 207 to 189 and 224. The two
// sets keep the same names in the same order, which lets one piece of code report lines for
// either.
inline constexpr int breakdown = 207;
inline constexpr int walk = 208;
inline constexpr int select = 209;
inline constexpr int count = 210;
inline constexpr int click = 211;
inline constexpr int pause = 212;
inline constexpr int walk_again = 213;
inline constexpr int select_again = 214;
inline constexpr int count_again = 215;
inline constexpr int click_again = 216;
inline constexpr int pause_again = 217;
inline constexpr int numbers_breakdown = 218;
inline constexpr int numbers_walk = 219;
inline constexpr int numbers_select = 220;
inline constexpr int number = 221;
inline constexpr int numbers_count = 222;
inline constexpr int numbers_click = 223;
inline constexpr int numbers_pause = 224;
}  // namespace fibonacci_placement
namespace number_cycle_end {
// Each entry here is 15 less than its namesake in six_line_cycle_end, for example 242 and 257 for
// step_back_stake. A name added to one set is needed in the other wherever shared code reads it.
inline constexpr int credit = 235;
inline constexpr int test = 236;
inline constexpr int last_balance = 237;
inline constexpr int restart_stake = 239;
inline constexpr int step_back_stake = 242;
}  // namespace number_cycle_end
namespace six_line_cycle_end {
inline constexpr int credit = 250;
inline constexpr int test = 251;
inline constexpr int last_balance = 252;
inline constexpr int restart_stake = 254;
inline constexpr int step_back_stake = 257;
}  // namespace six_line_cycle_end
namespace simulator {
// The spin sources reach this group through the alias simulator_lines. A lone run writes its lines
// into the caller's frame, whereas a nested run writes them into the frame that play opens for it,
// so the outer frame's line is not overwritten by the run.
inline constexpr int start = 383;
inline constexpr int balance = 384;
inline constexpr int first_stake = 385;
inline constexpr int loop = 387;
inline constexpr int debit = 388;
// Both spin sources store this value in the frame's line before they poll for signals. An
// exception from a signal handler during that poll is thus reported at the draw, even when the
// batched source produces the number without calling Python.
inline constexpr int draw = 389;
// call_randint receives the line by reference, which lets it move on from 389 to this test or to
// six_line_test at 394 when comparing the result is what fails.
inline constexpr int number_test = 390;
inline constexpr int number_credit = 391;
inline constexpr int number_stake = 393;
inline constexpr int six_line_test = 394;
inline constexpr int six_line_share = 395;
inline constexpr int six_line_credit = 396;
inline constexpr int six_line_stake = 398;
inline constexpr int miss_stake = 401;
inline constexpr int answer = 402;
}  // namespace simulator
namespace percentage {
// The first entry equals body::Didired_Percentage, 420, and the last, 427, lies before
// Didired_Optimal_Base_Unit at 443.
inline constexpr int notice_test = 420;
inline constexpr int notice = 421;
inline constexpr int runs = 425;
inline constexpr int answer = 427;
}  // namespace percentage
namespace optimal {
inline constexpr int notice = 444;
inline constexpr int chips = 446;
inline constexpr int walk = 447;
inline constexpr int eligible = 448;
inline constexpr int estimate = 449;
inline constexpr int not_eligible = 451;
inline constexpr int best = 452;
inline constexpr int first_best = 453;
inline constexpr int answer = 454;
}  // namespace optimal
namespace groups {
// The groups repeat the namespaces above, from form_data to optimal, as objects. A namespace
// cannot be passed to a function and an object can, so shared code may take a group as a parameter
// and read group.walk. The values must agree with the constants above, or one statement would be
// reported at two different lines.
inline constexpr struct { int size = 25; int empty = 26; int open = 28; int load = 29; int option = 33; int scan = 34; int answer = 35; } form_data{};
inline constexpr struct { int categories = 39; int numbers = 40; int reference = 41; int pass = 42; int can_bet = 43; int difference = 44; int new_reference = 45; int save_reference = 46; int look_back = 47; int look_back_walk = 48; int look_back_result = 49; int look_back_covered = 50; int look_back_miss = 52; int look_back_done = 53; int first_excluded = 54; int first_excluded_result = 55; int first_excluded_covered = 56; int first_excluded_miss = 59; int new_result = 61; int new_result_result = 62; int new_result_covered = 63; int new_result_miss = 66; int later = 67; int later_result = 68; int later_covered = 69; int later_miss = 72; int streak = 73; int probe = 75; int chips = 76; int smallest = 77; int select = 78; int black = 79; int pause = 81; int undo_after_failure = 84; int undo = 88; int closed = 89; } scanner{};
inline constexpr struct { int site_test = 100; int make_root = 101; int hide_root = 102; int topmost = 103; int error_box = 104; int refusal_pause = 105; int destroy_root = 106; int end_process = 107; int number_zero_test = 109; int data_folder = 110; int make_folder = 111; int file_path = 112; int first_read = 113; int empty_file = 114; int wait_test = 115; int read_again = 116; int option_from_data = 117; int scan_from_data = 118; int scan_test = 119; int scan_int = 122; int number_list = 123; int option = 124; int scan_times = 125; int martingale_test = 126; int fibonacci_test = 127; int unknown_progression = 129; int first_stake = 130; int stake_test = 131; int no_stake = 132; int start = 134; int balance = 135; int spins = 137; int balances = 138; int fibo = 142; int light_test = 147; int mute = 149; int speak = 152; int speak_pause = 153; int speak_again = 154; int live_stats = 157; int open_window = 158; int first_point = 159; int first_keep_alive = 160; int loop_test = 162; int can_bet = 163; int spin_point = 164; int balance_point = 165; int redraw_test = 166; int redraw = 167; int redraw_keep_alive = 168; int scan_test_pass = 169; int scan = 170; int martingale_placement = 190; int repeat = 191; int repeat_pause = 192; int double_bet = 193; int double_pause = 194; int unit_breakdown = 195; int unit_walk = 196; int unit_select = 197; int unit_count = 198; int unit_click = 199; int unit_pause = 200; int unit_walk_again = 201; int unit_select_again = 202; int unit_count_again = 203; int unit_click_again = 204; int unit_pause_again = 205; int fibonacci_placement = 206; int debit = 225; int closed = 226; int spin_settled = 227; int result = 228; int number_test = 229; int number_credit = 231; int number_stake = 233; int six_line_test = 243; int six_line_share = 245; int six_line_credit = 246; int six_line_stake = 248; int miss_stake = 261; int miss_fibonacci_stake = 263; int pass_pause = 265; int last_spin_point = 267; int last_balance_point = 268; int last_redraw_test = 269; int last_redraw = 270; int last_keep_alive = 271; int won_test = 272; int lost_test = 274; int table_limit_test = 276; int end = 280; int total_time = 281; int current_date = 282; int formatted_date = 283; int save_spins = 284; int save_balances = 285; int save_data = 286; int send_email = 287; int window_test = 288; int window_run = 289; } run{};
// Every group has an unnamed type of its own, so this object and the fibonacci_placement one below
// are unrelated types despite having the same members. A function that accepts either must be a
// template or take an auto parameter.
inline constexpr struct { int breakdown = 172; int walk = 173; int select = 174; int count = 175; int click = 176; int pause = 177; int walk_again = 178; int select_again = 179; int count_again = 180; int click_again = 181; int pause_again = 182; int numbers_breakdown = 183; int numbers_walk = 184; int numbers_select = 185; int number = 186; int numbers_count = 187; int numbers_click = 188; int numbers_pause = 189; } first_placement{};
inline constexpr struct { int breakdown = 207; int walk = 208; int select = 209; int count = 210; int click = 211; int pause = 212; int walk_again = 213; int select_again = 214; int count_again = 215; int click_again = 216; int pause_again = 217; int numbers_breakdown = 218; int numbers_walk = 219; int numbers_select = 220; int number = 221; int numbers_count = 222; int numbers_click = 223; int numbers_pause = 224; } fibonacci_placement{};
// Passing this object or six_line_cycle_end to the same template selects the lines of the branch
// being settled: restart_stake reads 239 from one and 254 from the other.
inline constexpr struct { int credit = 235; int test = 236; int last_balance = 237; int restart_stake = 239; int step_back_stake = 242; } number_cycle_end{};
inline constexpr struct { int credit = 250; int test = 251; int last_balance = 252; int restart_stake = 254; int step_back_stake = 257; } six_line_cycle_end{};
inline constexpr struct { int start = 383; int balance = 384; int first_stake = 385; int loop = 387; int debit = 388; int draw = 389; int number_test = 390; int number_credit = 391; int number_stake = 393; int six_line_test = 394; int six_line_share = 395; int six_line_credit = 396; int six_line_stake = 398; int miss_stake = 401; int answer = 402; } simulator{};
inline constexpr struct { int notice_test = 420; int notice = 421; int runs = 425; int answer = 427; } percentage{};
inline constexpr struct { int notice = 444; int chips = 446; int walk = 447; int eligible = 448; int estimate = 449; int not_eligible = 451; int best = 452; int first_best = 453; int answer = 454; } optimal{};
}  // namespace groups
namespace texts {
namespace form_data {
// Texts are stored as arrays even when there is one, so callers index each entry the same way,
// here with [0]. The views point at string literals, which live as long as the program, so they
// can be kept without copying.
inline constexpr std::string_view option[] = {"option_menu_zeruviv_your_option"};
inline constexpr std::string_view scan[] = {"option_menu_zeruviv_your_scan"};
}  // namespace form_data
namespace run {
inline constexpr std::string_view topmost[] = {"-topmost"};
// The order is not the reading order: the message opens with index 2 and index 1 comes later in
// it, while index 0 is a separate text. The spaces at the ends belong to the texts and keep the
// joined words apart.
inline constexpr std::string_view error_box[] = {"Didired", " yet. ", "This strategy doesn't work on "};
// The folder name comes first and the name of the environment variable second, so swapping the
// indices would look up the wrong variable.
inline constexpr std::string_view data_folder[] = {"Quillmoor_Roulette", "APPDATA"};
inline constexpr std::string_view file_path[] = {"form_data.txt"};
inline constexpr std::string_view empty_file[] = {"w"};
// The third text is a relative path with forward slashes. It finds the file just when resolved
// against the folder that holds assets.
inline constexpr std::string_view open_window[] = {"Live Stats", "Didired", "assets/Rotaplay_logo.ico"};
inline constexpr std::string_view first_point[] = {"Didired"};
// Entries are kept per statement and not per value, so the same word appears again under
// first_point, last_redraw and others. Editing one leaves the others as they are.
inline constexpr std::string_view redraw[] = {"Didired"};
inline constexpr std::string_view last_redraw[] = {"Didired"};
// In strftime terms this gives a two-digit day, a two-digit month and a four-digit year, in that
// order. Text in this form does not sort by date.
inline constexpr std::string_view formatted_date[] = {"%d/%m/%Y"};
inline constexpr std::string_view save_data[] = {"Didired"};
inline constexpr std::string_view send_email[] = {"Didired"};
}  // namespace run
namespace percentage {
inline constexpr std::string_view notice[] = {"Please wait while calculating the probability ..."};
}  // namespace percentage
namespace optimal {
// This notice and the one for percentage are separate texts under the same name, so the namespace
// decides which is shown.
inline constexpr std::string_view notice[] = {"Please wait while calculating the optimal base unit ..."};
}  // namespace optimal
}  // namespace texts
}  // namespace didired::lines
