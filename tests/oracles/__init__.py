"""The plain-Python oracles: each operation written as plain Python that runs,
for the tests to compare the modules with call for call. Their lines are not
the modules' lines; those are in strategy/statement/ and installer/statement/
(read through statement_lines)."""
