/*
 * Fills the about texts from the settings file and the build's version constants. The settings are
 * read in order and the first one missing stops the reading, while the version data is put in
 * regardless.
 */
#include "about/version_model.h"

namespace comm {

const VersionData& programVersion()
{
    static const VersionData v{COMM_PRODUCT_NAME,  COMM_LEGAL_NOTICE,  COMM_COMMENTS,
                               COMM_VERSION_MAJOR, COMM_VERSION_MINOR, COMM_VERSION_REVISION};
    return v;
}

bool VersionModel::load(const VersionData& v)
{
    // A stopped read thus leaves empty texts, not those of an earlier opening.
    for (auto* s : {&title, &version, &okButton, &productName, &copyright, &comments})
        s->clear();
    bool ok = true;
    bool got = false;
    static const char* const kSection = "About Meltrin Information";
    const char* const keys[3][2] = {{"Title", "MELTRIN"}, {"VersionMsg", "Version"}, {"ButtonName01", "OK"}};
    std::string* const into[3] = {&title, &version, &okButton};
    for (int i = 0; i < 3; ++i) {
        const std::string s = ini_.read(kSection, keys[i][0], keys[i][1], 256, &got);
        if (!got) {
            // If Title itself is missing, the title passed here is still empty.
            msg_.show(101, title);
            ok = false;
            break;
        }
        *into[i] = s;
    }
    // "Version" with 1, 2 and 3 becomes "Version 1.2.3".
    version += " " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.revision);
    comments = v.comments;
    copyright = v.legalNotice;
    productName = v.productName;
    return ok;
}

}  // namespace comm
