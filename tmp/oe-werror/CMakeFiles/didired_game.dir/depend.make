# Empty dependencies file for didired_game.
# This may be replaced when dependencies are built.
