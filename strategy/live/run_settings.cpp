// Start-up of the live run, up to the run's clock: the refusal of the casino
// site the strategy does not serve, the two settings of the run (from the
// caller's `number`, or from the form data that the host saved), and the
// checks that the settings can be played.
#include "game/stake_refusal.hpp"
#include "run.hpp"
#include "game/settings.hpp"

#include <string>

namespace didired::live {

using frame::literals::operator""_name;

namespace {

// The run's texts, as the statement writes them (in the order it writes them).
namespace texts = lines::texts::run;

// os.path.join(first, second)
Ref join_path(Frame& frame, PyObject* first, PyObject* second) {
    Ref os = frame.global("os"_name);
    Ref path = frame::attribute(os.get(), "path"_name);
    Ref join = frame::attribute(path.get(), "join"_name);
    return frame::call(join.get(), first, second);
}

// read_data_from_file(file_path), as the module's namespace has it now.
Ref read_form_data(Frame& frame, PyObject* file_path) {
    Ref read = frame.global("read_data_from_file"_name);
    return frame::call(read.get(), file_path);
}

// process_data(data)[index]
Ref form_value(Frame& frame, PyObject* data, long long index) {
    Ref process = frame.global("process_data"_name);
    Ref pair = frame::call(process.get(), data);
    return py::item(pair.get(), index);
}

// The stored wait count as the run takes it: false, " ", "" and None mean 0,
// anything else goes through int().
Ref wait_count_of(Frame& frame, Ref stored) {
    frame.line = line::scan_test;
    Ref blank = frame::text(" ");
    Ref empty = frame::text("");
    if (frame::compare(stored.get(), Py_False, Py_EQ) || frame::compare(stored.get(), blank.get(), Py_EQ) ||
        frame::compare(stored.get(), empty.get(), Py_EQ) || frame::compare(stored.get(), Py_None, Py_EQ)) {
        return frame::integer(0);
    }
    frame.line = line::scan_int;
    Ref int_type = frame.global("int"_name);
    return frame::call(int_type.get(), stored.get());
}

// The settings that the host left in its form-data file, as [option, scan_times].
// The file is a hand-over to this run: it is emptied after the first read,
// and when that read found nothing the run waits for the host to write it.
Ref settings_from_form_data(Frame& frame) {
    frame.line = line::data_folder;
    Ref folder;
    {
        Ref os = frame.global("os"_name);
        Ref path = frame::attribute(os.get(), "path"_name);
        Ref join = frame::attribute(path.get(), "join"_name);
        Ref getenv = frame::attribute(os.get(), "getenv"_name);
        Ref appdata = frame::call(getenv.get(), frame::text(texts::data_folder[0]).get());
        folder = frame::call(join.get(), appdata.get(), frame::text(texts::data_folder[1]).get());
    }
    frame.line = line::make_folder;
    {
        Ref os = frame.global("os"_name);
        Ref makedirs = frame::attribute(os.get(), "makedirs"_name);
        frame::call_with_keyword(makedirs.get(), "exist_ok"_name, Py_True, folder.get());
    }
    frame.line = line::file_path;
    Ref file_path = join_path(frame, folder.get(), frame::text(texts::file_path[0]).get());

    frame.line = line::first_read;
    Ref data = read_form_data(frame, file_path.get());
    frame.line = line::empty_file;
    {
        Ref open = frame.global("open"_name);
        Ref file = frame::call(open.get(), file_path.get(), frame::text(texts::empty_file[0]).get());
        frame::call_method(file.get(), "close"_name);
    }
    for (;;) {
        frame.line = line::wait_test;
        if (!frame::compare(data.get(), Py_None, Py_EQ)) break;
        frame.line = line::read_again;
        data = read_form_data(frame, file_path.get());
    }

    frame.line = line::option_from_data;
    Ref option = form_value(frame, data.get(), 0);
    frame.line = line::scan_from_data;
    Ref scan_times = wait_count_of(frame, form_value(frame, data.get(), 1));
    frame.line = line::number_list;
    return py::list(option.get(), scan_times.get());
}

// The progression that `option` names, compared with each name of the one
// list as the statement's == compares, in its order; any other value is
// refused, since the loop could only play it as a run that debits bets it
// never places.
Progression progression_of(Frame& frame, PyObject* option) {
    static_assert(progressions.size() == 2, "the statement tests each name on a line of its own");
    constexpr int test_lines[] = {line::martingale_test, line::fibonacci_test};
    for (std::size_t k = 0; k < progressions.size(); ++k) {
        frame.line = test_lines[k];
        if (frame::compare(option, frame::text(progressions[k].name).get(), Py_EQ)) return progressions[k].progression;
    }
    frame.line = line::unknown_progression;
    frame::raise(PyExc_ValueError, "unknown progression %R: Didired_Strategy plays %s", option, progression_choice);
}

}  // namespace

bool refuse_excluded_site(Frame& frame, const Arguments& args) {
    frame.line = line::site_test;
    if (!frame::compare(args.casino, frame::text(settings::excluded_site_key).get(), Py_EQ)) return false;

    frame.line = line::make_root;
    Ref root;
    {
        Ref tk = frame.global("tk"_name);
        Ref root_class = frame::attribute(tk.get(), "Tk"_name);
        root = frame::call(root_class.get());
    }
    frame.line = line::hide_root;
    frame::call_method(root.get(), "withdraw"_name);
    frame.line = line::topmost;
    {
        Ref attributes = frame::attribute(root.get(), "attributes"_name);
        frame::call(attributes.get(), frame::text(texts::topmost[0]).get(), Py_True);
    }
    frame.line = line::error_box;
    {
        Ref messagebox = frame.global("messagebox"_name);
        Ref showerror = frame::attribute(messagebox.get(), "showerror"_name);
        const std::string message =
            std::string(texts::error_box[1]) + settings::excluded_site_name + std::string(texts::error_box[2]);
        frame::call_with_keyword(showerror.get(), "parent"_name, root.get(), frame::text(texts::error_box[0]).get(),
                          frame::text(message.c_str()).get());
    }
    frame.line = line::refusal_pause;
    py::pause(frame, frame::integer(1).get());
    frame.line = line::destroy_root;
    frame::call_method(root.get(), "destroy"_name);
    frame.line = line::end_process;
    {
        Ref os = frame.global("os"_name);
        Ref exit = frame::attribute(os.get(), "_exit"_name);
        frame::call(exit.get(), frame::integer(0).get());
    }
    // Only a stand-in of os._exit comes back here; the run is over all the same.
    return true;
}

Settings settle_settings(Frame& frame, const Arguments& args) {
    frame.line = line::number_zero_test;
    Ref number = Ref::borrow(args.number);
    if (frame::compare(number.get(), frame::integer(0).get(), Py_EQ)) number = settings_from_form_data(frame);

    frame.line = line::option;
    Ref option = py::item(number.get(), 0);
    frame.line = line::scan_times;
    Ref scan_times = py::item(number.get(), 1);
    return Settings{progression_of(frame, option.get()), std::move(scan_times)};
}

Ref checked_first_stake(Frame& frame, const PyMoney& money, PyObject* base_unit) {
    frame.line = line::first_stake;
    Ref stake = money.first_stake();
    frame.line = line::stake_test;
    if (frame::compare(stake.get(), frame::integer(0).get(), Py_GT)) return stake;
    // A stake of nothing would never move the balance: the run would play
    // zero bets for ever.
    frame.line = line::no_stake;
    refuse_stake(base_unit, stake.get());
}

}  // namespace didired::live
