// The link library as the program calls it. MtDllLink binds libmt_dll.so
// from the program folder on first use; tests script a fake.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/dial_env.h"

namespace comm {

struct LinkApi : ModemLink {
    virtual std::int32_t InitMT(std::int32_t debugLevel) = 0;
    virtual std::int32_t SetHwndShm(std::int32_t index, std::uint32_t hwnd) = 0;
    virtual std::int32_t CnvDataLoad() = 0;
    virtual std::int32_t SetCmdfnmShm(const std::string& path, std::int32_t useModem) = 0;
    virtual std::int32_t GetReturnCode() = 0;
    virtual std::int32_t SetCtrlBreak() = 0;
    virtual std::int32_t EndMT() = 0;
};

// Results when the library or an export cannot be bound: InitMT fails (so
// the program reports 108), the rest report 108 or do nothing.
constexpr std::int32_t kLinkUnbound = 108;

std::unique_ptr<LinkApi> makeMtDllLink(std::string programFolder);

}  // namespace comm
