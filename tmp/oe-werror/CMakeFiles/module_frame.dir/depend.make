# Empty dependencies file for module_frame.
# This may be replaced when dependencies are built.
