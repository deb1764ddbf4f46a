// The stand-in host's part of its page: Start posts the form to the host,
// which saves it as the real host does and plays the run at its simulated
// table; the page then follows the run through /status.

(function () {
    'use strict';

    const token = document.querySelector('meta[name="didired-token"]').content;
    const form = document.getElementById('settings_form');
    const startButton = document.getElementById('start_button');
    const stopButton = document.getElementById('standin_stop_button');
    const message = document.getElementById('standin_message');
    const figures = document.getElementById('standin_figures');
    const field = (id) => document.getElementById(id);
    const POLL_MS = 250;
    let polling = null;

    // Where the host page leaves a money setting empty, a start that plays.
    const defaults = { base_unit_input: '1', goal_input: '10', max_loss_input: '50' };
    for (const [id, value] of Object.entries(defaults)) {
        const input = field(id);
        if (input && input.value === '') {
            input.value = value;
        }
    }

    function say(text) {
        message.textContent = text;
    }

    function percent(probability) {
        return (100 * probability).toFixed(2) + ' %';
    }

    function oddsText(status) {
        if (status.odds) {
            const odds = status.odds;
            return ['Won', 'Lost', 'Table Limit', 'Tied']
                .filter((name) => name in odds)
                .map((name) => name + ' ' + percent(odds[name]))
                .join(', ') + '; ' + Number(odds.bets).toFixed(1) + ' bets expected';
        }
        return status.odds_note || '';
    }

    function show(status) {
        stopButton.classList.toggle('hidden', !status.busy);
        if (status.state === 'idle') {
            return;
        }
        figures.classList.remove('hidden');
        field('standin_run').textContent = '#' + status.run + ': ' + status.progression +
            (status.wait ? ', waiting for ' + status.wait + ' misses in a row' : ', no wait') + ' (' + status.state + ')';
        field('standin_balance').textContent = Number(status.balance).toFixed(2);
        field('standin_spins').textContent = String(status.spins);
        field('standin_bets').textContent = String(status.bets);
        // The streak of misses is the driver's figure (the main job's): none without it.
        const streak = status.streak === null || status.streak === undefined ? '' : String(status.streak);
        field('standin_streak').textContent = status.waiting && streak ? streak + ' (waiting)' : streak;
        field('didired_outcome').textContent = status.outcome || '';
        field('didired_odds').textContent = oddsText(status);
        const report = field('didired_report');
        report.textContent = status.report || '';
        report.classList.toggle('hidden', !status.report);
        if (status.message) {
            say(status.message);
        }
    }

    async function poll() {
        try {
            const answer = await fetch('/status', { cache: 'no-store' });
            const status = await answer.json();
            show(status);
            if (!status.busy) {
                stopPolling();
            }
            return status;
        } catch (error) {
            say('The stand-in host does not answer: ' + error.message);
            stopPolling();
            return null;
        }
    }

    function stopPolling() {
        if (polling !== null) {
            clearInterval(polling);
            polling = null;
        }
    }

    function follow() {
        if (polling === null) {
            polling = setInterval(poll, POLL_MS);
        }
        poll();
    }

    // Posts an action to the host; its reply, or null once the page has
    // said why there is none.
    async function act(path, body) {
        let answer;
        try {
            answer = await fetch(path, {
                method: 'POST',
                headers: { 'Content-Type': 'application/json', 'X-Didired-Token': token },
                body: JSON.stringify(body),
            });
        } catch (error) {
            say('The stand-in host does not answer: ' + error.message);
            return null;
        }
        let reply;
        try {
            reply = await answer.json();
        } catch (error) {
            say('The stand-in host gave no answer (' + answer.status + ')');
            return null;
        }
        if (!reply.ok) {
            say(reply.messages.join('; '));
            return null;
        }
        return reply;
    }

    async function start() {
        say('');
        const values = Object.fromEntries(new FormData(form).entries());
        const reply = await act('/start', { form: values, balance: field('standin_balance_input').value });
        if (reply) {
            show(reply.status);
            follow();
        }
    }

    async function stop() {
        const reply = await act('/stop', {});
        if (reply) {
            follow();
        }
    }

    startButton.addEventListener('click', start);
    stopButton.addEventListener('click', stop);
    // Enter in a field must not send the form anywhere: Start does.
    form.addEventListener('submit', (event) => event.preventDefault());
    // A run started before this page was (re)loaded is followed too.
    poll().then((status) => status && status.busy && follow());
}());
