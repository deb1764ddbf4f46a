"""The main job: the strategy at the stand-in host's simulated table.

`didired` (the wheel's console command, with the extra [job]) and
`./tools/main` (from a source tree) run it; `python -m didired_job` too.

Modules, one idea each:
  game         the game and the build's settings, as didired_odds states them
  options      the command line and its checks (every option checked first)
  play_rules   what can be played: one rule set for the command line and the page
  estimates    the table of chip values: the search's estimates, intervals,
               exact chances, reasons
  odds_summary the exact odds of the run to be played, and what a wait costs
  live_run     playing live runs at the simulated table on its clock
  progress     progress on a terminal
  records      where the host's records went
  report       the HTML report with its charts
  page         --page: the stand-in host's page, driven by the job's hooks
  figures_file --json: the job's figures for scripts
  job          the job itself, in order, once its options are checked
  closed_output a closed standard output ends the job quietly
  cli          the command: the options first, then the job
"""

# The command's name in its messages ("didired: error: ..."); tools/play.py
# names it tools/main before the job's modules are imported.
PROG = "didired"
