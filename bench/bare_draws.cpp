// The bare cost of the simulator's random draws, with no simulation around
// them: results of randint(0, 36) from MT19937, made by the scalar draw loop
// (one result at a time) and by each set of vectorised draw kernels this
// processor runs (whole blocks into the masks of results and hits the runs are played over). Prints one
// line per loop: its name, the best time per result of five rounds in ns,
// and a checksum.
//
//     bare_draws [RESULTS]
#include "../strategy/simulation/mersenne_twister.hpp"
#include "../strategy/simulation/simd/draw_kernels.hpp"

#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using didired::GeneratorState;
namespace simd = didired::simd;

GeneratorState reference_seed() {
    // init_genrand(5489), the reference seeding of MT19937.
    GeneratorState state;
    state.words[0] = 5489U;
    for (std::uint32_t i = 1; i < state.words.size(); ++i)
        state.words[i] = 1812433253U * (state.words[i - 1] ^ (state.words[i - 1] >> 30)) + i;
    return state;
}

template <class Round>
void report(const char* name, long results, Round round) {
    double best = 0;
    unsigned long long sum = 0;
    for (int r = 0; r < 5; ++r) {
        const auto start = std::chrono::steady_clock::now();
        const long made = round(sum);
        const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
        const double per_result = elapsed.count() / static_cast<double>(made);
        if (r == 0 || per_result < best) best = per_result;
    }
    std::printf("%s %.3f %llu\n", name, best, sum);
    (void)results;
}

}  // namespace

int main(int argc, char** argv) {
    const long results = argc > 1 ? std::atol(argv[1]) : 10000000L;
    if (results <= 0) {
        std::fprintf(stderr, "bare_draws: RESULTS must be a positive number\n");
        return 2;
    }

    didired::WheelGenerator generator(reference_seed());
    report("scalar-loop", results, [&](unsigned long long& sum) {
        for (long i = 0; i < results; ++i) sum += static_cast<unsigned>(generator.draw());
        return results;
    });

    std::vector<const simd::DrawKernels*> sets{&simd::scalar_kernels};
#ifdef DIDIRED_X86_64
    sets.push_back(&simd::sse2_kernels);
    if (simd::processor_runs_avx2()) sets.push_back(&simd::avx2_kernels);
#endif
    for (const simd::DrawKernels* kernels : sets) {
        std::vector<std::uint32_t> a(simd::padded_block_words), b(simd::padded_block_words);
        const GeneratorState seed = reference_seed();
        std::copy(seed.words.begin(), seed.words.end(), a.begin());
        std::vector<simd::MaskWord> masks(simd::masks_per_block);
        report(kernels->name, results, [&](unsigned long long& sum) {
            long made = 0;
            while (made < results) {
                kernels->twist(a.data(), b.data());
                kernels->scan(b.data(), 0, masks.data());
                for (const simd::MaskWord& m : masks) {
                    made += std::popcount(m.accepted);
                    sum += static_cast<unsigned long long>(std::popcount(m.hits) + std::popcount(m.six));
                }
                a.swap(b);
            }
            return made;
        });
    }
    return 0;
}
