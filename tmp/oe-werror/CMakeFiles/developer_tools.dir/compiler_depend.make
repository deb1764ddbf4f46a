# Empty custom commands generated dependencies file for developer_tools.
# This may be replaced when dependencies are built.
