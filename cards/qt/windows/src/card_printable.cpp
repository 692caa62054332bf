// What the card editor tells the print step: its controls in the order of
// its collection, and the paging of a list card's records. Also the clean-up
// of the temporary all-RAM data file the window offers.
#include "cards/pages.h"
#include "cards/card_window.h"
#include "kavora/carddata.h"
#include "kavora/print_qt.h"

namespace cards {

using namespace kavora;

void registerPrintSource(CardWindow& w)
{
    PrintSource s;
    s.controls = [&w] {
        std::vector<QWidget*> out;
        for (std::size_t i = 0; i < w.collection().size(); ++i)
            if (QWidget* c = w.widgetAt(static_cast<int>(i)))
                out.push_back(c);
        return out;
    };
    // Only a card with a code page pages through its records here.
    const auto codePaged = [&w] {
        const std::int32_t kind = w.editor().card().DataKind;
        return cards::hasPage(kind) && cards::pageKindOf(kind) == cards::PageKind::Code;
    };
    s.firstRecordPage = [&w, codePaged] {
        if (!codePaged())
            return false;
        if (cards::pageNo(w.editor().card(), cards::PageKind::Code) != 0) {
            cards::pageNo(w.editor().card(), cards::PageKind::Code) = 0;
            w.listPage().InitCodePage();
        }
        return true;
    };
    s.nextRecordPage = [&w, codePaged] {
        if (!codePaged())
            return false;
        const std::int32_t before = cards::pageNo(w.editor().card(), cards::PageKind::Code);
        w.listPage().pageButtonClick(true, 0);
        return cards::pageNo(w.editor().card(), cards::PageKind::Code) != before;
    };
    setPrintSource(&w, std::move(s));
}

void CardWindow::DeleteTempDat() { RunDeleteTempDat(); }

}  // namespace cards
