/*
 * Swaps the card windows by name: "StartForm" is Home, "TAX Table" the tax card, and other names
 * go to the card editor. ShowCard shows the wanted window before it hides the others, and passes
 * editor cards on to ReloadTemplates once Template1 is loaded. ReloadTemplates switches between
 * the two editor instances by TemplateToggle. The Loaded flags in AppState decide which windows
 * are touched.
 */
#include "kavora/app.h"
#include "kavora/runtime.h"
#include "msgbox/qt_msgbox.h"

namespace kavora {

namespace {

void hide(ui::FormHost* f)
{
    if (f)
        f->hide();
}

void show(ui::FormHost* f)
{
    if (f)
        f->show();
}

// Two fresh editor instances; old ones go without their handlers.
void createTemplates()
{
    Forms& f = forms();
    if (!f.makeTemplate)
        return;
    f.Template1 = f.makeTemplate(1);
    f.Template2 = f.makeTemplate(2);
}

}  // namespace

void ShowCard(std::string_view name)
{
    Forms& f = forms();
    AppState& s = appState();
    // While Template1 is not loaded both instances are replaced, even when the tax card is the one
    // asked for.
    if (name != "StartForm" && s.Template1Loaded == 0)
        createTemplates();

    if (name == "StartForm") {
        if (s.StartFormLoaded == 1) {
            SwapUnload(f.StartForm);
            s.StartFormLoaded = 0;
        }
        show(f.StartForm);
        if (s.TaxFormLoaded == 1)
            hide(f.TaxForm);
        return;
    }
    if (name == "TAX Table") {
        if (s.Template1Loaded == 1)
            hide(f.Template1);
        if (s.Template2Loaded == 1)
            hide(f.Template2);
        // With the toggle at 0, the next editor card goes into Template1.
        s.TemplateToggle = 0;
        show(f.TaxForm);
        if (s.TaxFormLoaded == 1 && f.TaxForm)
            f.TaxForm->raise();
        hide(f.StartForm);
        return;
    }
    if (s.Template1Loaded != 0) {
        ReloadTemplates(name);
        if (s.TaxFormLoaded == 1)
            hide(f.TaxForm);
        hide(f.StartForm);
        return;
    }
    show(f.Template1);  // its Load opens the current card
    if (s.TaxFormLoaded == 1) {
        hide(f.TaxForm);
        if (s.StartFormLoaded == 1)
            hide(f.StartForm);
    } else {
        hide(f.StartForm);
    }
}

void ReloadTemplates(std::string_view name)
{
    Forms& f = forms();
    AppState& s = appState();
    if (name == "StartForm") {
        if (s.StartFormLoaded == 1) {
            // The Home card's list handler keeps still while the flag is 0.
            s.StartFormLoaded = 0;
            if (f.StartForm && f.StartForm->combo2ListCount() >= 1)
                f.StartForm->setCombo2ListIndex(0);
            s.StartFormLoaded = 1;
        }
        show(f.StartForm);
        if (s.TaxFormLoaded == 1)
            hide(f.TaxForm);
        if (s.TemplateToggle == 0) {
            if (s.Template2Loaded == 1)
                hide(f.Template2);
        } else if (s.Template1Loaded == 1) {
            hide(f.Template1);
        }
        return;
    }
    if (name == "TAX Table") {
        if (s.TaxFormLoaded == 1)
            SwapUnload(f.TaxForm);
        show(f.TaxForm);
        // The toggle names the instance that takes the next card, so the one to hide is the other:
        // Template2 at 0, Template1 otherwise.
        hide(s.TemplateToggle != 0 ? static_cast<ui::FormHost*>(f.Template1) : f.Template2);
        return;
    }
    TemplateWindow* target = s.TemplateToggle == 0 ? f.Template1 : f.Template2;
    if (!target)
        return;
    const std::string tag = s.TemplateToggle == 0 ? "ReLoad Template1" : "ReLoad Template2";
    const bool wasLoaded = (target == f.Template1 ? s.Template1Loaded : s.Template2Loaded) != 0;
    if (wasLoaded) {
        // A cancelled unload leaves the old card as it stands; nothing may be tagged or pressed
        // then.
        if (!SwapUnload(target))
            return;
        target->ensureLoaded();  // its Load finds an empty trigger and waits
        target->setCreCommandTag(tag);
        // The order counts: the Tag is set after the load, so that the press and not the Load
        // opens the card.
        target->pressCreCommand();
        target->raise();
    } else {
        target->ensureLoaded();  // touching the button loads it; its Load opens the card
        target->setCreCommandTag(tag);
    }
    target->show();
    RestoreScreenPointer();
}

}  // namespace kavora
