#pragma once
// What a fuzz target gives the mutation driver (driver/mutation_driver.cpp). The entry points
// carry libFuzzer's names, so a target also links with libFuzzer (clang -fsanitize=fuzzer)
// when that engine is wanted instead of ours.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Runs one input. Returns 0; a fault aborts (a sanitizer report, an assertion, an exception
// that the code under test lets escape although it promises not to).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Set-up once before the first input (a Qt application object, for example).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace tabrune::fuzz {

// Seeds the target builds itself (for example one row per table of the real schema), added
// to those read from the paths on the command line.
std::vector<std::string> builtInSeeds();

// Optional (a target may leave them out):
// - whether a string literal of the seed sources that is no JSON document is a seed too (an
//   XML answer, for example);
// - tokens the byte mutations insert besides the JSON ones (the markup of an XML answer).
__attribute__((weak)) bool extraSeedLiteral(const std::string& literal);
__attribute__((weak)) std::vector<std::string> dictionary();

// Stops the run with a finding: prints `what` and aborts, so the driver saves the input.
[[noreturn]] void finding(const char* what);

}  // namespace tabrune::fuzz
