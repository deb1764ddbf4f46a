// Reads doubles as 16-digit hex bit patterns, one per line, and writes the
// bit pattern of round2 of each, so a test can compare them with the
// interpreter's round(x, 2) on millions of values.
#include "../../game/round2.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>

int main() {
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        std::uint64_t bits = 0;
        if (std::sscanf(line, "%16llx", reinterpret_cast<unsigned long long*>(&bits)) != 1) continue;
        double x;
        std::memcpy(&x, &bits, sizeof x);
        const double r = didired::round2(x);
        std::memcpy(&bits, &r, sizeof bits);
        std::printf("%016llx\n", static_cast<unsigned long long>(bits));
    }
    return 0;
}
