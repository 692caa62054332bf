/*
 * Handles the files around a job: removing send work files, finding and recognising pictures,
 * writing Image.wrk, and changing drive or folder. Folder arguments are joined directly to file
 * names, so they must end with a separator. Failed deletes, writes and folder changes are ignored.
 */
#include "logo/workfiles.h"

#include <cstdint>
#include <optional>

#include "logo/datafile.h"
#include "plat/fs.h"
#include "plat/path.h"
#include "plat/wildcard.h"

namespace logo {

void DeleteSendWorkFiles(std::string_view programDir)
{
    const std::string p(programDir);
    // Numbers run .$01 to .$09, then .$10 and on. The first missing number ends the loop, so files
    // after a gap stay.
    for (int k = 1;; ++k) {
        const std::string name = p + "VESTRO" + (k <= 9 ? ".$0" : ".$") + std::to_string(k);
        if (!plat::exists(name))
            break;
        (void)plat::deleteFile(name);
    }
    for (const char* n : {"MELTRIN.$$$", "VESTRO.$$$"})
        if (plat::exists(p + n))
            (void)plat::deleteFile(p + n);
}

std::string FindNewestBmp(std::string_view folder)
{
    const std::string f(folder);
    auto names = plat::findFiles(f + "*.bmp");
    if (!names)
        return {};
    std::string best;
    std::optional<std::int64_t> bestTime;
    for (const auto& n : *names) {
        auto t = plat::fileTime(f + n);
        if (!t)
            continue;
        // On equal times the later name in the list wins. Files whose time cannot be read are
        // passed over.
        if (!bestTime || *t >= *bestTime) {
            bestTime = *t;
            best = n;
        }
    }
    return best.empty() ? std::string() : f + best;
}

bool IsPictureFile(std::string_view path)
{
    if (path.size() < 3)
        return false;
    std::string_view e = path.substr(path.size() - 3);
    return e == "bmp" || e == "BMP" || e == "pcx" || e == "PCX";
}

void MakeImageWork(std::string_view programDir, std::string_view dataFile, const MachineInfo& info)
{
    const std::string work = std::string(programDir) + "Image.wrk";
    std::string bytes;
    // An unusable size or unreadable data file leaves bytes empty, and Image.wrk is then written
    // empty.
    if (dataSizeUsable(info.DataSize)) {
        if (auto file = plat::readFile(dataFile))
            bytes = PictureBytes(*file, info.InfoRecordPresent, info.DataSize);
    }
    if (plat::exists(work))
        (void)plat::deleteFile(work);
    (void)plat::writeFileAtomic(work, bytes);
}

void changeToWindowsDrive() { (void)plat::changeDrive(plat::GetWindowsDrive()); }

void ChangeToDir(std::string_view programDir)
{
    std::string s(programDir.substr(0, programDir.empty() ? 0 : programDir.size() - 1));
    if (!s.empty() && s.back() == ':')
        s += '\\';
    (void)plat::setCurrentDirectory(s);
}

}  // namespace logo
