// The Fibonacci's spread: the run's mass pushed forward over its states
// (distribution_push.cpp) until all but 1e-15 of it has ended.
#include "distribution_spread.hpp"

namespace didired::odds {

namespace {
class Levels final : public FibonacciLevels {
public:
    explicit Levels(const RunSettings& run) : run_(run) {}
    const RunSettings& run_;
};
}  // namespace

std::unique_ptr<FibonacciLevels> fibonacci_levels(const RunSettings& run) {
    if (fibonacci_without_bets(run)) return nullptr;
    return std::make_unique<Levels>(run);
}

Cost fibonacci_spread_cost(FibonacciLevels& levels) { return fibonacci_cost(static_cast<Levels&>(levels).run_); }

Spread fibonacci_spread(const RunSettings& run, FibonacciLevels&, const Cost& priced) {
    Spread spread;
    BetsPush push(run, Progression::fibonacci);
    spread.bets = push.push(1.0, priced, &spread);
    const std::vector<double>& ended = spread.bets;
    double total = 0, mean = 0;
    for (std::size_t n = 0; n < ended.size(); ++n) {
        total += ended[n];
        mean += static_cast<double>(n) * ended[n];
    }
    mean /= total;
    double square = 0;
    for (std::size_t n = 0; n < ended.size(); ++n) square += (static_cast<double>(n) - mean) * (static_cast<double>(n) - mean) * ended[n];
    spread.bets_mean = mean;
    spread.bets_variance = square / total;
    return spread;
}

}  // namespace didired::odds
