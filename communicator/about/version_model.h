// The about window's texts: three from [About Meltrin Information], the
// rest from the program's version data.
#pragma once

#include <string>

#include "base/dial_env.h"

namespace comm {

struct VersionData {
    std::string productName, legalNotice, comments;
    int major = 0, minor = 0, revision = 0;
};
// The build's own version data.
const VersionData& programVersion();

class VersionModel {
public:
    VersionModel(Profile& ini, Messages& msg) : ini_(ini), msg_(msg) {}
    // ClearVersionCaptions, LoadVersionScreen and the version texts.
    bool load(const VersionData& v = programVersion());

    std::string title, version, okButton, productName, copyright, comments;

private:
    Profile& ini_;
    Messages& msg_;
};

}  // namespace comm
