// The hand-over of the logo maker's work to the logo send.
#pragma once

#include <cstdint>

namespace transfer {

// ProgramDir & "Image.dat" (replaced) from ProgramDir & "Image.wrk": the
// bytes in the text form of the register's logo record. The work file must
// hold exactly the byte count of the slot's descriptor (CommWorkDir &
// "mlgitbl.fds" for slot 6, "mlgi2tbl.fds" else, third field, hexadecimal).
// False, writing nothing, otherwise.
bool MakeLogoImageData(std::int32_t logoIsHeader);

}  // namespace transfer
