// The bare cost of the simulator's random draws: 10**7 results of
// randint(0, 36) from MT19937, with no simulation around them. Prints the
// best time per draw of five rounds (in ns) and a checksum of the draws.
#include "../strategy/simulation/mersenne_twister.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const long draws = argc > 1 ? std::atol(argv[1]) : 10000000L;
    std::array<std::uint32_t, didired::WheelGenerator::state_words> words{};
    // init_genrand(5489), the reference seeding of MT19937.
    words[0] = 5489U;
    for (std::uint32_t i = 1; i < words.size(); ++i)
        words[i] = 1812433253U * (words[i - 1] ^ (words[i - 1] >> 30)) + i;
    didired::WheelGenerator generator(words, didired::WheelGenerator::state_words);

    double best = 0;
    long sum = 0;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < draws; ++i) sum += generator.draw();
        const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
        const double per_draw = elapsed.count() / static_cast<double>(draws);
        if (round == 0 || per_draw < best) best = per_draw;
    }
    std::printf("%.3f %ld\n", best, sum);
    return 0;
}
