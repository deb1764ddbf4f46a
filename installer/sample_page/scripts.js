// The host page's behaviour: strategy-specific settings appear only while
// their strategy is chosen.

function toggleQuadrixOptions() {
    const strategyDropdown = document.getElementById('option_menu_strategy');
    const quadrixOptions = document.getElementById('lumoraPick_options');
    const lumoraInput = document.getElementById('lumoraPick_center_input');

    strategyDropdown.addEventListener('change', function () {
        const isQuadrix = this.value === "Quadrix";
        quadrixOptions.classList.toggle('hidden', !isQuadrix);
        if (!isQuadrix) {
            lumoraInput.value = "";
        }
    });
}

function readSettings() {
    const form = document.getElementById('settings_form');
    return Object.fromEntries(new FormData(form).entries());
}

document.getElementById('start_button').addEventListener('click', function () {
    console.log('start', JSON.stringify(readSettings()));
});

toggleQuadrixOptions();
