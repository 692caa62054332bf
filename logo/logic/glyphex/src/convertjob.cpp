#include "logo/convertjob.h"

#include "logo/glyphex.h"
#include "logo/numbers.h"
#include "logo/picturelib.h"
#include "logo/workfiles.h"
#include "plat/fs.h"
#include "plat/path.h"

namespace logo {

ConversionResult RunConversion()
{
    auto& g = glyphex();
    const std::string output = g.ProgramDir + "Image.cnv";
    if (plat::exists(output))
        (void)plat::deleteFile(output);
    changeToWindowsDrive();
    (void)plat::setCurrentDirectory(g.ProgramDir.substr(0, g.ProgramDir.size() - 1));
    ConversionResult r;
    auto o = PictConvert(g.ProgramDir, g.PicturePath, output, g.LogoSlot == 1 ? 1 : 3, g.Machine.MachineInfoPath);
    // Without the library or its output there is no logo to send: the same
    // as a failure the library reports.
    if (!o || conversionFailed(o->duty) || !plat::exists(output)) {
        r.failed = true;
        return r;
    }
    r.duty = o->duty;
    r.r1 = o->r1;
    MakeImageWork(g.ProgramDir, output, g.Machine);
    return r;
}

}  // namespace logo
