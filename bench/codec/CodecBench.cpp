// SPDX-License-Identifier: Apache-2.0
// The codec's throughput in bytes of binary data per second, beside memcpy (the limit) and,
// where the build defines QUORVEL_BENCH_PEERS (the host's CMake build does), two peers,
// OpenSSL's EVP_EncodeBlock/EVP_DecodeBlock and libb64, at 6 B to 16 MiB. Every kernel runs
// forced in turn, under its name ("encode/avx2"), and the exports run with their own dispatch
// ("encode/export"). bench/codec/report.py turns the JSON output into a table and a plot.

#include <quorvel_vendor.h>

#include <benchmark/benchmark.h>

#if defined(QUORVEL_BENCH_PEERS)
#include <openssl/evp.h>

extern "C" {
#include <b64/cdecode.h>
#include <b64/cencode.h>
}
#endif

#include <string.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "codec/Driver.h"
#include "codec/KernelTable.h"

namespace {

const int64_t kSizes[] = {6, 512, 64 << 10, 1 << 20, 16 << 20};

// The same random bytes, and their text, for every codec.
struct Data {
    std::vector<unsigned char> bytes;
    std::string text;
    std::vector<unsigned char> scratchBytes;
    std::string scratchText;

    explicit Data(size_t size) : bytes(size), scratchBytes(size + 16) {
        std::mt19937_64 random(size);
        for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
        text.resize(android::Base64_OutputSize(true, size));
        android::Base64_Encode(bytes.data(), text.data(), size);
        // Room for libb64's line breaks as well.
        scratchText.resize(text.size() + text.size() / 64 + 16);
    }
};

template <typename Run>
void measure(benchmark::State& state, Run run) {
    Data data(state.range(0));
    for (auto _ : state) {
        run(data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Registers "encode/CODEC" and "decode/CODEC" at every size.
template <typename Encode, typename Decode>
void registerPair(const std::string& codec, Encode encode, Decode decode) {
    for (int64_t size : kSizes) {
        benchmark::RegisterBenchmark(("encode/" + codec).c_str(), [encode](
                                                                          benchmark::State& state) {
            measure(state, encode);
        })->Arg(size);
        benchmark::RegisterBenchmark(("decode/" + codec).c_str(), [decode](
                                                                          benchmark::State& state) {
            measure(state, decode);
        })->Arg(size);
    }
}

// What a caller might write instead of calling the library: one alphabet lookup per
// character, one table lookup per character back, compiled into the calling program. Not
// inlined, so that each is a call with run-time arguments, as the exports are.
__attribute__((noinline)) size_t plainEncode(const unsigned char* in, char* out, size_t length) {
    static constexpr char kAlphabet[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const size_t textLength = (length + 2) / 3 * 4;
    for (size_t i = 0; i < length; i += 3, out += 4) {
        const size_t left = length - i;
        // The analyzer takes a small benchmark's length, hidden from the compiler by
        // DoNotOptimize(), as any length past its 6 bytes.
        const unsigned group =
                // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult)
                in[i] << 16 | (left > 1 ? in[i + 1] << 8 : 0) | (left > 2 ? in[i + 2] : 0);
        out[0] = kAlphabet[group >> 18];
        out[1] = kAlphabet[(group >> 12) & 0x3f];
        out[2] = left > 1 ? kAlphabet[(group >> 6) & 0x3f] : '-';
        out[3] = left > 2 ? kAlphabet[group & 0x3f] : '-';
    }
    return textLength;
}

constexpr std::array<unsigned char, 256> kPlainDecodeTable = [] {
    std::array<unsigned char, 256> table{};
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (unsigned char value = 0; value < 64; ++value) {
        table[static_cast<unsigned char>(alphabet[value])] = value;
    }
    return table;
}();

__attribute__((noinline)) size_t plainDecode(const char* text, unsigned char* out, size_t length) {
    if (length == 0 || length % 4 != 0) return 0;
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    const size_t decoded = length / 4 * 3 - (in[length - 1] == '-') - (in[length - 2] == '-');
    for (size_t i = 0, at = 0; i < length; i += 4) {
        // As in plainEncode(): the analyzer takes the hidden length as any length.
        // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage)
        const unsigned group = kPlainDecodeTable[in[i]] << 18 | kPlainDecodeTable[in[i + 1]] << 12 |
                               kPlainDecodeTable[in[i + 2]] << 6 | kPlainDecodeTable[in[i + 3]];
        for (int shift = 16; shift >= 0 && at < decoded; shift -= 8) {
            out[at++] = static_cast<unsigned char>(group >> shift);
        }
    }
    return decoded;
}

// Registers "small/encode-6-bytes/CODEC" and "small/decode-8-chars/CODEC".
template <typename Encode, typename Decode>
void registerSmall(const std::string& codec, Encode encode, Decode decode) {
    benchmark::RegisterBenchmark(("small/encode-6-bytes/" + codec).c_str(),
                                 [encode](benchmark::State& state) {
                                     const unsigned char bytes[6] = {1, 2, 3, 4, 5, 6};
                                     char text[8];
                                     size_t length = sizeof(bytes);
                                     for (auto _ : state) {
                                         // Run-time arguments, as a caller's would be.
                                         benchmark::DoNotOptimize(bytes);
                                         benchmark::DoNotOptimize(length);
                                         benchmark::DoNotOptimize(encode(bytes, text, length));
                                         benchmark::ClobberMemory();
                                     }
                                 });
    benchmark::RegisterBenchmark(("small/decode-8-chars/" + codec).c_str(),
                                 [decode](benchmark::State& state) {
                                     const char text[] = "QUJDREVG";
                                     unsigned char bytes[6];
                                     size_t length = sizeof(text) - 1;
                                     for (auto _ : state) {
                                         benchmark::DoNotOptimize(text);
                                         benchmark::DoNotOptimize(length);
                                         benchmark::DoNotOptimize(decode(text, bytes, length));
                                         benchmark::ClobberMemory();
                                     }
                                 });
}

}  // namespace

int main(int argc, char** argv) {
    registerPair(
            "memcpy", [](Data& d) { memcpy(d.scratchText.data(), d.bytes.data(), d.bytes.size()); },
            // From the text's buffer: the bytes' own lies 4 KiB-aliased with the scratch
            // buffer allocated right after it, which slows memcpy down for no reason of ours.
            [](Data& d) { memcpy(d.scratchBytes.data(), d.text.data(), d.bytes.size()); });
    registerPair(
            "export",
            [](Data& d) {
                benchmark::DoNotOptimize(android::Base64_Encode(
                        d.bytes.data(), d.scratchText.data(), d.bytes.size()));
            },
            [](Data& d) {
                benchmark::DoNotOptimize(android::Base64_Decode(
                        d.text.data(), d.scratchBytes.data(), d.text.size()));
            });
#if defined(QUORVEL_BENCH_PEERS)
    registerPair(
            "openssl",
            [](Data& d) {
                benchmark::DoNotOptimize(
                        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(d.scratchText.data()),
                                        d.bytes.data(), static_cast<int>(d.bytes.size())));
            },
            [](Data& d) {
                // OpenSSL needs its own pad; the text of whole groups (the bulk) is the same.
                const size_t whole = d.bytes.size() / 3 * 4;
                benchmark::DoNotOptimize(
                        EVP_DecodeBlock(d.scratchBytes.data(),
                                        reinterpret_cast<const unsigned char*>(d.text.data()),
                                        static_cast<int>(whole)));
            });
    registerPair(
            "libb64",
            [](Data& d) {
                base64_encodestate state;
                base64_init_encodestate(&state);
                char* out = d.scratchText.data();
                out += base64_encode_block(reinterpret_cast<const char*>(d.bytes.data()),
                                           static_cast<int>(d.bytes.size()), out, &state);
                benchmark::DoNotOptimize(base64_encode_blockend(out, &state));
            },
            [](Data& d) {
                base64_decodestate state;
                base64_init_decodestate(&state);
                benchmark::DoNotOptimize(base64_decode_block(
                        d.text.data(), static_cast<int>(d.text.size()),
                        reinterpret_cast<char*>(d.scratchBytes.data()), &state));
            });
#endif
    // Every kernel of the table that this CPU runs, under its own name; the context of the
    // output lists them ("kernels": "avx512vbmi,avx2,ssse3,scalar"), fastest first.
    std::string kernels;
    for (const android::base64::Kernel* kernel : android::base64::kernelTable()) {
        if (!kernel->supported()) continue;
        kernels += (kernels.empty() ? "" : ",") + std::string(kernel->name);
        registerPair(
                kernel->name,
                [kernel](Data& d) {
                    benchmark::DoNotOptimize(android::base64::encodeWith(
                            d.bytes.data(), d.scratchText.data(), d.bytes.size(), *kernel));
                },
                [kernel](Data& d) {
                    benchmark::DoNotOptimize(android::base64::decodeWith(
                            d.text.data(), d.scratchBytes.data(), d.text.size(), *kernel));
                });
    }
    benchmark::AddCustomContext("kernels", kernels);
    // The smallest calls, a 6-byte encode and an 8-character decode, through the exports and
    // through the plain loops above, which the compiler sees whole.
    // Lambdas, not function pointers, so that each call is a direct one.
    registerSmall(
            "export",
            [](const unsigned char* in, char* out, size_t n) {
                return android::Base64_Encode(in, out, n);
            },
            [](const char* in, unsigned char* out, size_t n) {
                return android::Base64_Decode(in, out, n);
            });
    registerSmall(
            "plain-loop",
            [](const unsigned char* in, char* out, size_t n) { return plainEncode(in, out, n); },
            [](const char* in, unsigned char* out, size_t n) { return plainDecode(in, out, n); });

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
