#include "home/plusize.h"

#include <utility>

#include "kavora/filelist.h"
#include "kavora/runtime.h"
#include "plat/ini.h"

namespace home {

using namespace kavora;

namespace {

constexpr const char* kFile3 = "FILE3 INFO";

std::optional<std::string> read3(const std::string& file, const std::string& key)
{
    std::string v = readIni(file, kFile3, key, kIniBufLong);
    if (isMissing(v))
        return std::nullopt;
    return v;
}

}  // namespace

PluSizeLayout BuildSizeButtons(const std::string& kavoraIni)
{
    PluSizeLayout l;
    if (auto size = read3(kavoraIni, "SIZE")) {
        std::int32_t pos = 1;
        do {
            std::string field;
            SplitCsvLine(*size, pos, field);
            l.SizeEntries.push_back(std::move(field));
        } while (pos != 0);
    }
    std::int32_t wanted = 0;
    if (auto sel = read3(kavoraIni, "SELECT"))
        wanted = intValue(*sel);
    // One entry lays out like many: its button shows the layout's name, so
    // OK copies the layout the user sees.
    const std::size_t n = l.SizeEntries.empty() ? 1 : l.SizeEntries.size();
    std::int32_t top = 240;
    for (std::size_t i = 0; i < n; ++i) {
        l.ButtonTops.push_back(top);
        top += kPluSizeButtonHeight + 40;
    }
    l.FrameHeight = top;
    l.Selected = wanted >= 0 && std::size_t(wanted) < l.SizeEntries.size() ? wanted : 0;
    l.ButtonsTop = l.FrameTop + l.FrameHeight + 40;
    l.OuterHeight = l.ButtonsTop + kPluSizeCommandHeight + 40 + kPluSizeCaptionAndBorder;
    return l;
}

bool StorePluTextSize(const std::string& kavoraIni, std::int32_t index, const std::optional<std::string>& name)
{
    // Everything is read first and written in one commit: a layout copied
    // half, with SELECT naming another, would convert PLU texts wrongly.
    std::vector<std::pair<std::string, std::string>> entries;  // n-th entry values
    std::optional<std::string> sizeEntry;
    const std::string item = read3(kavoraIni, "ITEM").value_or("");
    const std::string fileKey = read3(kavoraIni, "FILE").value_or("");
    if (name) {
        for (int n = 1;; ++n) {
            auto v = read3(kavoraIni, "I" + *name + "-" + std::to_string(n));
            if (!v)
                break;
            entries.emplace_back("I" + item + "-" + std::to_string(n), *v);
        }
        sizeEntry = read3(kavoraIni, "I" + *name + "-SIZE");
    }
    return plat::ini::update(kavoraIni, [&](plat::ini::Updater& u) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            u.set("FILE2 INFO", entries[i].first, entries[i].second);
            if (i == 0)
                u.set("FILE INFO", "I" + item, entries[i].second);
        }
        // Without FILE the size entry has no key to go under: it is left out.
        if (sizeEntry && !fileKey.empty())
            u.set("FILE2 INFO", fileKey, *sizeEntry);
        u.set(kFile3, "SELECT", std::to_string(index));
    });
}

}  // namespace home
