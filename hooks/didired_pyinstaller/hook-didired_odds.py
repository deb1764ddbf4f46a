# PyInstaller's hook of the extension module didired_odds: it imports no
# module of its own, in loading or in its operations; the hook says so.
hiddenimports = []
