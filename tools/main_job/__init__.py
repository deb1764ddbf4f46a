"""The main job: the strategy at the stand-in host's simulated table.

Modules, one idea each:
  options      the command line and its checks (every option checked first)
  estimates    the table of chip values: the search's estimates, intervals,
               exact chances, reasons
  odds_summary the exact odds of the run to be played, and what a wait costs
  live_run     playing live runs at the simulated table on its clock
  progress     progress on a terminal
  records      where the host's records went
  report       the HTML report with its charts
  cli          the job itself, in order
"""
