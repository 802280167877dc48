// A harness for `scripts/fuzz --self-check` alone (never in the fuzz list):
// an input that starts with "sleep" freezes it for far longer than the
// script's timeout, as a reader stuck on a hostile file would; any other
// input returns at once.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= 5 && std::memcmp(data, "sleep", 5) == 0) {
        // libFuzzer's timer signal ends a plain sleep early.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < end)
            sleep(1);
    }
    return 0;
}
