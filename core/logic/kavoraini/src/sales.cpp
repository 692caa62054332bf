/*
 * Answers the sales report questions, which depend on both the report kind and the register model.
 * salesModel reduces MachineName to one of two families or None, and the functions choose their
 * answer from that. XDailyN belongs to the K716U family alone. The two caption functions at the
 * end just reformat text and ignore the model.
 */
#include <string>

#include "kavora/kavoraini.h"
#include "kavora/runtime.h"
#include "kv/vb.h"
#include "msgbox/msgbox.h"

namespace kavora {

namespace {

enum class Model { None, K516U, K716U };  // TW-M880V answers as RQ-K716U

Model salesModel()
{
    const std::string& m = globals().MachineName;
    if (m == "RQ-K516U")
        return Model::K516U;
    if (m == "RQ-K716U" || m == "TW-M880V")
        return Model::K716U;
    return Model::None;
}

void ng(std::string_view operation) { ui::msgBox(std::string(operation) + "--is NG", 0, "Environ Check"); }

// The order is the index order of GetSalesFileName. XDailyN must stay last, because K516U uses the
// first five entries and K716U all six.
constexpr std::string_view kKinds[] = {"XTrans", "XClerk", "XHourly", "XDept", "XPlu", "XDailyN"};

}  // namespace

std::int32_t GetSalesFileNum()
{
    switch (salesModel()) {
    case Model::K516U: return 5;
    case Model::K716U: return 6;
    case Model::None: break;
    }
    ng("GetSalesFileNum");
    return 0;
}

std::string GetSalesFileName(std::int32_t index)
{
    Model m = salesModel();
    // These limits must agree with GetSalesFileNum, whose result tells a caller how far the index
    // may run.
    std::int32_t n = m == Model::K516U ? 5 : m == Model::K716U ? 6 : 0;
    if (index >= 0 && index < n)
        return std::string(kKinds[index]);
    ng("GetSalesFileName");
    return {};
}

// Pads the caller's string in place and returns the width: "7" for XPlu becomes "0007" and gives
// 4. Longer codes are left uncut. Other kinds and models give 0 and change nothing, without a box.
std::int32_t PadSalesCode(std::string_view kind, std::string& code)
{
    std::int32_t width = 0;
    if (salesModel() != Model::None) {
        if (kind == "XDept")
            width = 2;
        else if (kind == "XPlu")
            width = 4;
    }
    if (static_cast<std::int32_t>(code.size()) < width)
        code.insert(0, static_cast<std::size_t>(width) - code.size(), '0');
    return width;
}

std::string GetSalesMTcutFld(std::string_view kind)
{
    Model m = salesModel();
    if (m != Model::None) {
        if (kind == "XTrans")
            return "HextoDecimal";
        if (kind == "XClerk")
            return "1,3";
        // Empty is a regular answer here; a kind that does not apply returns the same text but
        // draws the box first.
        if (kind == "XHourly")
            return "";
        if (kind == "XDept")
            return m == Model::K516U ? "2,3,4,5,6,7,8,9,10" : "2,3,4,5,6,7,8,9,10,11,12,13";
        if (kind == "XPlu")
            return m == Model::K516U ? "3,4" : "3,4,5";
        if (kind == "XDailyN" && m == Model::K716U)
            return "";
    }
    ng("GetSalesMTcutFld");
    return {};
}

bool IsDeleteRecord(std::string_view kind, std::string_view recordNo)
{
    switch (salesModel()) {
    case Model::None: ng("IsDeleteRecord"); return false;
    case Model::K516U: return false;
    case Model::K716U: break;
    }
    if (kind != "XTrans")
        return false;
    // Compared as text, so "93" matches but "093" does not.
    for (std::string_view r : {"93", "94", "95", "96", "97", "98", "99", "100", "101"})
        if (recordNo == r)
            return true;
    return false;
}

std::vector<std::string_view> CheckOffItem(std::string_view kind)
{
    Model m = salesModel();
    if (m != Model::None) {
        bool k716 = m == Model::K716U;
        if (kind == "XTrans")
            return {"chkX1Transaction", "chkX2Transaction"};
        // The vector type is spelled out because a bare brace list cannot be an operand of the
        // conditional operator.
        if (kind == "XClerk")
            return k716 ? std::vector<std::string_view>{"chkX1Clerk", "chkX2Clerk"}
                        : std::vector<std::string_view>{"chkX1Clerk"};
        if (kind == "XHourly")
            return {"chkX1Hourly"};
        if (kind == "XDept")
            return {"chkX1Dept", "chkX2Dept"};
        if (kind == "XPlu")
            return k716 ? std::vector<std::string_view>{"chkX1PLU", "chkX2PLU"}
                        : std::vector<std::string_view>{"chkX1PLU"};
        if (kind == "XDailyN" && k716)
            return {"chkX2DailyNet"};
    }
    ng("CheckOffItem");
    return {};
}

std::string SalesDateCaption(std::string_view d)
{
    // Takes a start counted from 1 and gives an empty text past the end, where substr alone could
    // throw.
    auto mid = [&](std::size_t start1, std::size_t len) {
        return start1 - 1 < d.size() ? std::string(d.substr(start1 - 1, len)) : std::string();
    };
    std::string month = mid(1, 2), day = mid(4, 2), year = mid(7, std::string_view::npos);
    int m = static_cast<int>(numericValue(month));
    // A month outside 1 to 12 keeps its own digits, so "13_05_2020" becomes "13. 05 2020".
    std::string name = (m >= 1 && m <= 12) ? vb::monthAbbrev(m) : month;
    return name + ". " + day + " " + year;
}

std::string SalesTimeCaption(std::string_view t)
{
    std::string hour(t.substr(0, 2));
    // The minutes start after the separator: "14_05" gives "14:05". The size check keeps substr
    // within range, so "9" gives "9:".
    std::string minutes = t.size() > 3 ? std::string(t.substr(3)) : std::string();
    return hour + ":" + minutes;
}

}  // namespace kavora
