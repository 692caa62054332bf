// Exports of libmt_dll.so, bound by name with C linkage. Handles are file
// descriptors; window handles are 32-bit window ids.
#pragma once

#include <cstdint>

#define MT_DLL_EXPORT extern "C" __attribute__((visibility("default")))

MT_DLL_EXPORT std::int32_t InitMT(std::int32_t debugLevel);
MT_DLL_EXPORT std::int32_t SetHwndShm(std::int32_t index, std::uint32_t hwnd);
MT_DLL_EXPORT std::int32_t CnvDataLoad();
MT_DLL_EXPORT std::int32_t SetHcomShm();
MT_DLL_EXPORT std::int32_t SetMMPidShm(std::int32_t pid);
MT_DLL_EXPORT std::int32_t SetCmdfnmShm(const char* path, std::int32_t useModem);
MT_DLL_EXPORT std::int32_t EndMT();
MT_DLL_EXPORT std::int32_t GetMapFile(std::int32_t index);
MT_DLL_EXPORT std::int32_t GetMutex(std::int32_t index);
MT_DLL_EXPORT std::int32_t SetCtrlBreak();
MT_DLL_EXPORT std::int32_t GetReturnCode();
