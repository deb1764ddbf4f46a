# Empty compiler generated dependencies file for didired_odds.
# This may be replaced when dependencies are built.
