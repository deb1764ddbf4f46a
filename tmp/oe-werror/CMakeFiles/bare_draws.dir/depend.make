# Empty dependencies file for bare_draws.
# This may be replaced when dependencies are built.
