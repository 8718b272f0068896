// Hexadecimal notation for byte strings in test tables and failure messages.

#pragma once

#include <cstdio>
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
    std::string hex;
    char byte[4];
    for (unsigned char b : bytes) {
        snprintf(byte, sizeof(byte), hex.empty() ? "%02x" : " %02x", b);
        hex += byte;
    }
    return hex;
}
