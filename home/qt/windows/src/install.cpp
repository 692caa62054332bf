/*
 * Creates the four home windows and puts each into its slot of the shared forms() registry,
 * through which the cards find one another.
 */
#include "home/home_windows.h"

#include <memory>

#include "boxes.h"
#include "kavora/app.h"
#include "startform.h"
#include "taxform.h"

namespace home {

using namespace kavora;

void installHomeWindows()
{
    Forms& f = forms();
    f.StartForm = std::make_unique<home::StartFormWindow>();
    f.TaxForm = std::make_unique<home::TaxFormWindow>();
    f.AboutForm = std::make_unique<home::AboutFormWindow>();
    f.DilgForm = std::make_unique<home::DilgFormWindow>();
}

}  // namespace home
