# Empty compiler generated dependencies file for round2_check.
# This may be replaced when dependencies are built.
