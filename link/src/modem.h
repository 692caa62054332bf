// Modem port exports of libmt_dll.so (the port named by a command file's
// header line, opened 7O1 with reads that return at once).
#pragma once

#include "mt_dll.h"

MT_DLL_EXPORT std::int32_t OpenComm(const char* cmdFilePath);
MT_DLL_EXPORT std::int32_t SendModem(const char* text);
MT_DLL_EXPORT std::int32_t ChkConnect();
MT_DLL_EXPORT std::int32_t CloseComm();
