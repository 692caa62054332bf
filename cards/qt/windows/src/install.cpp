/*
 * Fills the global forms with the two card windows and the factory that makes them, both on the
 * same card data.
 */
#include "cards/card_windows.h"

#include "kavora/app.h"
#include "cards/card_window.h"

namespace cards {

using namespace kavora;

void installCardWindows()
{
    Forms& f = forms();
    f.makeTemplate = [](int instance) -> std::unique_ptr<TemplateWindow> {
        return std::make_unique<CardWindow>(instance, cardData());
    };
    f.Template1 = f.makeTemplate(1);
    f.Template2 = f.makeTemplate(2);
}

}  // namespace cards
