"""Stand-in for the host's statistics window."""

class LiveGraph:
    def __init__(self, title, strategy, icon, initial_balance):
        self.points = []
