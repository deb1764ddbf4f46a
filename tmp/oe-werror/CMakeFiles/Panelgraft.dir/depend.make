# Empty dependencies file for Panelgraft.
# This may be replaced when dependencies are built.
