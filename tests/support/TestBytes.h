// SPDX-License-Identifier: Apache-2.0
// Hexadecimal notation for byte strings in test tables and failure messages, and the
// pseudo-random words of test data.

#pragma once

#include <stdint.h>

#include <sstream>
#include <string>
#include <vector>

inline std::vector<unsigned char> fromHex(const std::string& hex) {
    std::vector<unsigned char> bytes;
    std::istringstream in(hex);
    unsigned value;
    while (in >> std::hex >> value) bytes.push_back(static_cast<unsigned char>(value));
    return bytes;
}

inline std::string toHex(const std::vector<unsigned char>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes) {
        if (!hex.empty()) hex += ' ';
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0x0f];
    }
    return hex;
}

// A fixed sequence of pseudo-random words from |seed| (xorshift32, which a zero seed would
// stall): the same test data on every run and every architecture.
class PseudoRandom {
  public:
    explicit PseudoRandom(uint32_t seed) : state_(seed != 0 ? seed : 1) {}
    uint32_t operator()() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

  private:
    uint32_t state_;
};
