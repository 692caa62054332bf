/*
 * Passes LinkApi calls on to the functions of the same names in libmt_dll.so. The library is
 * opened from the program folder by the first call that needs it and then kept as long as the
 * object lives. Calls go through one template, which looks up the export, casts it to the given
 * signature and invokes it. When the library or the export is missing, the caller gets the
 * fallback value its method names, so it sees an ordinary return code.
 */
#include <cstdio>
#include <optional>

#include "plat/library.h"
#include "program/link_api.h"

namespace comm {

namespace {

class MtDllLink : public LinkApi {
public:
    explicit MtDllLink(std::string folder) : folder_(std::move(folder)) {}

    // The fallback -1 is non-zero, so Program::load stops with message 108 when the library cannot
    // be used.
    std::int32_t InitMT(std::int32_t d) override { return call<std::int32_t(std::int32_t)>("InitMT", -1, d); }
    std::int32_t SetHwndShm(std::int32_t i, std::uint32_t h) override
    {
        return call<std::int32_t(std::int32_t, std::uint32_t)>("SetHwndShm", kLinkUnbound, i, h);
    }
    std::int32_t CnvDataLoad() override { return call<std::int32_t()>("CnvDataLoad", kLinkUnbound); }
    std::int32_t SetCmdfnmShm(const std::string& p, std::int32_t m) override
    {
        return call<std::int32_t(const char*, std::int32_t)>("SetCmdfnmShm", kLinkUnbound, p.c_str(), m);
    }
    std::int32_t GetReturnCode() override { return call<std::int32_t()>("GetReturnCode", kLinkUnbound); }
    std::int32_t SetCtrlBreak() override { return call<std::int32_t()>("SetCtrlBreak", kLinkUnbound); }
    std::int32_t EndMT() override
    {
        // Nothing was started when the library never loaded.
        if (!lib_)
            return 0;
        return call<std::int32_t()>("EndMT", 0);
    }
    std::int32_t OpenComm(const std::string& p) override
    {
        return call<std::int32_t(const char*)>("OpenComm", 71, p.c_str());
    }
    std::int32_t SendModem(const std::string& t) override
    {
        return call<std::int32_t(const char*)>("SendModem", 75, t.c_str());
    }
    std::int32_t ChkConnect() override { return call<std::int32_t()>("ChkConnect", -1); }
    std::int32_t CloseComm() override { return call<std::int32_t()>("CloseComm", 0); }
    std::int32_t SetHcomShm() override { return call<std::int32_t()>("SetHcomShm", kLinkUnbound); }
    std::int32_t SetMMPidShm(std::int32_t pid) override
    {
        return call<std::int32_t(std::int32_t)>("SetMMPidShm", kLinkUnbound, pid);
    }

private:
    // Sig must match the exported function exactly: the cast below is unchecked, and calling
    // through a wrong type is undefined behaviour.
    template <class Sig, class... A> std::int32_t call(const char* name, std::int32_t unbound, A... args)
    {
        if (!lib_ && !tried_) {
            // Set before the attempt, so a failed load is reported once and later calls go
            // straight to their fallback.
            tried_ = true;
            // "C:\MT" and "C:\MT\" both give "C:\MT\libmt_dll.so".
            std::string path = folder_ + (folder_.empty() || folder_.back() != '\\' ? "\\" : "") + "libmt_dll.so";
            auto l = plat::Library::open(path);
            if (l)
                lib_.emplace(std::move(*l));
            else
                std::fprintf(stderr, "communicator: cannot load %s: %s\n", path.c_str(),
                             plat::Library::lastError().c_str());
        }
        if (!lib_)
            return unbound;
        auto s = lib_->symbol(name);
        if (!s) {
            std::fprintf(stderr, "communicator: libmt_dll.so has no export %s\n", name);
            return unbound;
        }
        return reinterpret_cast<Sig*>(*s)(args...);
    }

    std::string folder_;
    std::optional<plat::Library> lib_;
    bool tried_ = false;
};

}  // namespace

std::unique_ptr<LinkApi> makeMtDllLink(std::string programFolder)
{
    return std::make_unique<MtDllLink>(std::move(programFolder));
}

}  // namespace comm
