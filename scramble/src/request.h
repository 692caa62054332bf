// The request behind file2enc_dec: scramble.ini in the current directory
// names the switch, the store and the folders.
#pragma once

#include <cstdint>
#include <string>

namespace scramble {

// -1 when the request was carried out ([result] written), else 0.
std::int32_t RunCipherRequest(const std::string& keyFileNative);

}  // namespace scramble
