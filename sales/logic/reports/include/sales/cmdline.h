// The upload lines of the sales command file: the record range a department
// or PLU line asks for, the register file numbers of the sales files and the
// lines themselves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kavora/filelist.h"
#include "sales/choice.h"

namespace sales {

// The range of an upload line: "/" (all records), From & "-" & To (codes
// padded to the kind's width), or "" after the box "SalesRangeNego--is NG"
// (PLU on a model without PLU reports). Texts go out trimmed.
std::string SalesRangeNego(std::string_view item, const SalesChoice& choice);

// The register file number of a file base: the sales models' own numbers
// without a box, on other models GetFileName2No.
std::string GetSalesFileNo(std::string_view base);

// code & f1 & "/" & range & f2, trailing "//" shortened, then ";" & CommWorkDir & base.
// f1/f2: ProcMode 50 the file number and first item code each with "/",
// ProcMode 51 "/" and "/", any other ProcMode nothing.
std::string MakeSalesCmdLine(std::string_view item, std::string_view code, int n, int procMode,
                             const SalesChoice& choice);

// The lines after the header: nothing when no entry is selected, else the
// status line, the time-setting line and each selected entry's files; the
// last line carries "/20-00/".
std::vector<std::string> salesCmdLines(const std::vector<kavora::TransferFileItem>& list, int procMode,
                                       const SalesChoice& choice);

// Selects (Selected = 1) each kind of the list whose X1 or X2 box is ticked,
// the model's boxes only; entries without a Name are never selected. True
// when any entry was selected.
bool SetUploadItems(std::vector<kavora::TransferFileItem>& list, SalesChoice& choice);

// Deletes every "*.CMD" and "MELTRIN.LOG" of CommWorkDir, sets the
// command-file count to 1, then writes COMMAND1.CMD: the header and
// salesCmdLines. False on a file error.
bool CreateSalesCmdFile(std::string_view headerLine, const std::vector<kavora::TransferFileItem>& list, int procMode,
                        const SalesChoice& choice, std::int32_t& cmdFileCount);

}  // namespace sales
