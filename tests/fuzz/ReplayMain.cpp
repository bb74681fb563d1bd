// Feeds every file of the given folders (and any files given directly) to the harness's
// entry point, in name order. A fault aborts the process; the last file printed caused it.
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/Sanitizers.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
#ifndef ZP_ADDRESS_SANITIZER
    // An input that makes the code under test allocate without end must fail here, not take
    // the machine's memory (the address sanitizer reserves far more address space, so it
    // keeps its own limits).
    const rlimit cap{4ull << 30, 4ull << 30};
    setrlimit(RLIMIT_AS, &cap);
#endif
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        fs::path p(argv[i]);
        if (fs::is_directory(p)) {
            std::vector<fs::path> files;
            for (const auto& e : fs::directory_iterator(p))
                if (e.is_regular_file()) files.push_back(e.path());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (fs::is_regular_file(p)) {
            inputs.push_back(p);
        } else {
            std::fprintf(stderr, "no such file or folder: %s\n", argv[i]);
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "nothing to replay\n");
        return 2;
    }
    for (const auto& file : inputs) {
        std::printf("replay %s\n", file.string().c_str());
        std::fflush(stdout);
        const std::string bytes = zp::fuzz::readFile(file);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
