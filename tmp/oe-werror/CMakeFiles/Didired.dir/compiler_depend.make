# Empty compiler generated dependencies file for Didired.
# This may be replaced when dependencies are built.
