# Empty dependencies file for didired_draw_kernels.
# This may be replaced when dependencies are built.
